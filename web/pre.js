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
  var busy = false, again = false;
  Module.sgSaveProgress = function () {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) return memoryOnly(err.message || String(err));
      if (again) { again = false; Module.sgSaveProgress(); }
    });
  };
  addRunDependency('sg-saved-progress');
  FS.syncfs(true, function (err) {
    if (err) memoryOnly(err.message || String(err));
    removeRunDependency('sg-saved-progress');
  });
});
