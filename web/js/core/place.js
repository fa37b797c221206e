// Placement of popovers and hover tips, from measured rectangles. Pure.

const POP_GAP = 6;
const POP_BOTTOM_ROOM = 52;
const POP_MARGIN = 10;

// anchor: { left, top, right, bottom }; size: { width, height };
// viewport: { width, height }; align: "left" or "right".
export function placePop(anchor, size, viewport, align = 'left') {
  let left = align === 'right' ? anchor.right - size.width : anchor.left;
  let top = anchor.bottom + POP_GAP;
  if (top + size.height > viewport.height - POP_BOTTOM_ROOM) top = anchor.top - POP_GAP - size.height;
  left = Math.min(left, viewport.width - POP_MARGIN - size.width);
  left = Math.max(POP_MARGIN, left);
  top = Math.max(POP_MARGIN, top);
  return { left: Math.round(left), top: Math.round(top) };
}

const TIP_GAP = 6;
const TIP_MARGIN = 8;

// Centred above the element, below it when there is no room above, then kept
// 8 pixels inside the window.
export function placeTip(el, size, viewport) {
  let left = (el.left + el.right) / 2 - size.width / 2;
  let top = el.top - TIP_GAP - size.height;
  if (top < TIP_MARGIN) top = el.bottom + TIP_GAP;
  left = Math.max(TIP_MARGIN, Math.min(left, viewport.width - TIP_MARGIN - size.width));
  top = Math.max(TIP_MARGIN, Math.min(top, viewport.height - TIP_MARGIN - size.height));
  return { left: Math.round(left), top: Math.round(top), below: top > el.top };
}
