// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later
// In place of the blank box of an old decoration's Flash movie, which no engine plays any more,
// a note that says so, the size the movie would have had.
(function () {
  const swf = (address) => (address || '').toLowerCase().split(/[?#]/)[0].endsWith('.swf');
  const isFlash = (element) => {
    const type = (element.getAttribute('type') || '').toLowerCase();
    if (type.includes('shockwave-flash') || type.includes('futuresplash'))
      return true;
    if (swf(element.getAttribute('src')) || swf(element.getAttribute('data')))
      return true;
    if (element.localName !== 'object')
      return false;
    if ((element.getAttribute('classid') || '').toLowerCase()
          .includes('d27cdb6e-ae6d-11cf-96b8-444553540000'))
      return true;
    for (const param of element.querySelectorAll('param')) {
      const name = (param.getAttribute('name') || '').toLowerCase();
      if ((name === 'movie' || name === 'src') && swf(param.getAttribute('value')))
        return true;
    }
    return false;
  };
  const size = (value, measured) =>
    /^\d+$/.test(value || '') ? value + 'px' : (value || (measured ? measured + 'px' : ''));
  const replace = (element) => {
    if (!element.isConnected || !isFlash(element))
      return;
    const outer = element.parentElement && element.parentElement.closest('object');
    if (outer && isFlash(outer))
      return replace(outer);
    const box = element.getBoundingClientRect();
    const note = document.createElement('div');
    note.setAttribute('role', 'note');
    note.textContent = 'Flash 内容无法显示：Flash 已不再受支持。';
    note.style.cssText = 'display:inline-flex;align-items:center;justify-content:center;'
      + 'box-sizing:border-box;overflow:hidden;padding:4px;border:1px solid #bbb;'
      + 'background:#f4f4f4;color:#444;font:13px/1.4 sans-serif;text-align:center;'
      + 'min-width:120px;min-height:2em;vertical-align:middle;';
    note.style.width = size(element.getAttribute('width'), Math.round(box.width));
    note.style.height = size(element.getAttribute('height'), Math.round(box.height));
    element.replaceWith(note);
  };
  const sweep = (root) => root.querySelectorAll('embed, object').forEach(replace);
  sweep(document);
  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const node of change.addedNodes) {
        if (node.nodeType !== Node.ELEMENT_NODE)
          continue;
        if (node.matches('embed, object'))
          replace(node);
        else
          sweep(node);
      }
    }
  }).observe(document.documentElement, { childList: true, subtree: true });
})();
