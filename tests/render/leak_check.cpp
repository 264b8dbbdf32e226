// The GL driver these tests drive keeps small blocks of its own and is unloaded before the
// leak check runs, so its leaks cannot be told from ours by name. Leak checking is off for
// this program only; AddressSanitizer still checks every access. The rest of the game's code
// is leak-checked by the other test programs.
extern "C" int __lsan_is_turned_off() { return 1; }
