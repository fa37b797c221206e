// Applies the English layer to the document: once over the body, then to
// every node that is added or changed.

import { translate as defaultTranslate, SKIP_TEXT, SKIP_ATTR, ATTRIBUTES } from '../core/i18n.js';

export function installTranslator(root, { translate = defaultTranslate, Observer } = {}) {
  const TEXT = 3;
  const ELEMENT = 1;

  function translateText(node) {
    const out = translate(node.data);
    if (out !== null) node.data = out;
  }

  function translateAttrs(el) {
    for (const name of ATTRIBUTES) {
      const v = el.getAttribute(name);
      if (v === null) continue;
      const out = translate(v);
      if (out !== null) el.setAttribute(name, out);
    }
  }

  function walk(node, inText, inAttr) {
    if (node.nodeType === TEXT) {
      if (!inText) translateText(node);
      return;
    }
    if (node.nodeType !== ELEMENT) return;
    const textSkipped = inText || node.matches(SKIP_TEXT);
    const attrSkipped = inAttr || node.matches(SKIP_ATTR);
    if (!attrSkipped) translateAttrs(node);
    if (textSkipped) return;
    for (let c = node.firstChild; c; c = c.nextSibling) walk(c, false, attrSkipped);
  }

  function walkFrom(node) {
    const parent = node.parentElement;
    walk(node, !!(parent && parent.closest(SKIP_TEXT)), !!(parent && parent.closest(SKIP_ATTR)));
  }

  function onMutations(records) {
    for (const r of records) {
      if (r.type === 'childList') {
        for (const n of r.addedNodes) if (n.isConnected) walkFrom(n);
      } else if (r.type === 'characterData') {
        const parent = r.target.parentElement;
        if (parent && !parent.closest(SKIP_TEXT)) translateText(r.target);
      } else if (r.type === 'attributes') {
        const el = r.target;
        if (el.closest(SKIP_ATTR)) continue;
        const v = el.getAttribute(r.attributeName);
        const out = v === null ? null : translate(v);
        if (out !== null) el.setAttribute(r.attributeName, out);
      }
    }
  }

  walkFrom(root);
  const observer = new Observer(onMutations);
  observer.observe(root, {
    childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: [...ATTRIBUTES],
  });
  return observer;
}
