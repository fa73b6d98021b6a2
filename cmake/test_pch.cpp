// The one source of the targets that own the test programs' precompiled headers (cmake/twr.cmake).
