// The native side's request for settings (the tray menu): only on the main
// surface, and not again while the dialog is open. The dialog gets focus.

export function install(frame) {
  frame.registerReceiver('openSettings', () => {
    if (frame.env.SURFACE !== 'main' || frame.dialogOpen('settings')) return;
    frame.showMain();
    frame.openDialog('settings', true);
  });
}
