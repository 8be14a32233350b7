// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The File System Access pickers, taken out of every frame before its scripts run: a page that
// has used one leaves the engine to crash when the program ends.
(function () {
  for (const name of ['showOpenFilePicker', 'showSaveFilePicker', 'showDirectoryPicker']) {
    delete Window.prototype[name];
    delete window[name];
  }
  if (typeof DataTransferItem !== 'undefined')
    delete DataTransferItem.prototype.getAsFileSystemHandle;
})();
