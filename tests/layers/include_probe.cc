// Includes the one header TALMARIS_PROBED_HEADER names, compiled with the
// include path of one layer's sources (tests/CMakeLists.txt): a header of a
// layer it may use compiles, one of a layer it may not use is not found.
#include TALMARIS_PROBED_HEADER
