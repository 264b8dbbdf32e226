// Runs inside the game's module before main: the saved progress folder is kept in the page's
// IndexedDB, read in before the game starts and written back after each write of the store.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var dir = '/save';
  FS.mkdir(dir);
  var warned = false;
  function memoryOnly(why) {
    Module.sgSaveProgress = null;
    if (!warned) console.warn('swarmgate: this browser keeps no saved progress here (' + why + '); it lasts until the page closes');
    warned = true;
  }
  if (typeof indexedDB === 'undefined') {
    memoryOnly('no IndexedDB');
    return;
  }
  FS.mount(IDBFS, {}, dir);
  // One copy at a time; writes during a copy are taken by one more copy after it.
  Module.sgSaveQueued = false;
  Module.sgSaving = false;
  Module.sgSavedCount = 0;
  Module.sgSaveProgress = function () {
    if (Module.sgSaving) { Module.sgSaveQueued = true; return; }
    Module.sgSaving = true;
    FS.syncfs(false, function (err) {
      Module.sgSaving = false;
      if (err) return memoryOnly(err.message || String(err));
      Module.sgSavedCount++;
      if (Module.sgSaveQueued) { Module.sgSaveQueued = false; Module.sgSaveProgress(); }
    });
  };
  addRunDependency('sg-saved-progress');
  FS.syncfs(true, function (err) {
    if (err) memoryOnly(err.message || String(err));
    removeRunDependency('sg-saved-progress');
  });
});
