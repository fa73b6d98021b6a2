// The shared library SioPort: the Sio calls of sio_port.cpp, taken from the folder's static
// library (the link names them as undefined, so that member is linked whole).
