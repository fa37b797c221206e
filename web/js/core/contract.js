// What a feature installs into the frame besides its views and receivers:
// actions, dialogs and hooks, each looked up by name, so that one nobody
// installed answers nothing.

// The frame's moments a feature may follow: the chrome was drawn, everything
// is redrawn (the floating card layer), an action closed the popovers (the
// tray menu too), the native side changed the card's dock or opacity.
export const HOOKS = Object.freeze(['chrome', 'float', 'closeMenus', 'dock', 'opacity']);

export function createContract() {
  const actions = new Map();
  const dialogs = new Map();
  const hooks = new Map(HOOKS.map((name) => [name, []]));

  return {
    // ownPopover: the action opens or closes a popover itself, so the click
    // that ran it leaves the open one alone.
    registerAction(name, run, { ownPopover = false } = {}) { actions.set(name, { run, ownPopover }); },
    runAction(name, el, ev) {
      const action = actions.get(name);
      if (action) action.run(el, ev);
    },
    ownsPopover(name) { return actions.get(name)?.ownPopover === true; },

    // A dialog is { open(arg), isOpen(), confirmOn, confirm() }: Enter in a
    // field matching the selector confirmOn confirms it.
    registerDialog(name, dialog) { dialogs.set(name, dialog); },
    openDialog(name, arg) { dialogs.get(name)?.open(arg); },
    dialogOpen(name) { return dialogs.get(name)?.isOpen() === true; },
    confirmedBy(field) {
      for (const dialog of dialogs.values()) if (dialog.confirmOn && field.matches(dialog.confirmOn)) return dialog;
      return null;
    },

    hook(name, fn) {
      if (!hooks.has(name)) throw new Error('no hook "' + name + '"');
      hooks.get(name).push(fn);
    },
    fire(name) { for (const fn of hooks.get(name)) fn(); },
  };
}
