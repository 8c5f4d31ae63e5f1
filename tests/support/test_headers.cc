// The host of the test programs' precompiled GoogleTest and GoogleMock
// headers (../CMakeLists.txt): a test program with no test of its own.
