// The sanitizer settings every test binary starts with (ASAN_OPTIONS adds to
// them and wins where it names the same flag).
//
// A test binary links the client and its SOAP binding and also loads the
// plug-in, which carries its own copy of both. The SOAP runtime finds the
// binding's namespace table and callbacks by name, so the plug-in exports
// them and the dynamic linker binds both copies to the binary's: one
// definition is used, of the same size and contents. AddressSanitizer still
// reports such a pair as an ODR violation; level 1 reports a pair only when
// the two definitions differ in size, which a real mix-up of two builds
// does.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=1"; }
