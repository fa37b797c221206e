// The account button of the title bar and the native side's request for the
// sign-in card (from the floating window): both open the sign-in dialog when
// one is installed. The button manages its own popover (the account menu).

export function install(frame) {
  frame.registerAction('account', () => frame.openDialog('signIn'), { ownPopover: true });
  frame.registerReceiver('openAuth', () => frame.openDialog('signIn'));
}
