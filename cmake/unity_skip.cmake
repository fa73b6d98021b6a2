# Sources of src/, outside/ and tools/ that compile on their own, outside the unity batches (the
# top-level CMakeLists.txt): each holds a name at file level (a helper, a constant, a type) that
# another source of its target holds too, as a definition of its own or as an overload with other
# parameters, which in one batch would be an error or, worse, a call that silently picks the
# other file's overload. Paths from the top of the project. A new source whose name clashes with
# another in its target gets a distinctive name (or a namespace named after its file), or a line
# here.
set(TWR_UNITY_SKIP
  # The weak definitions of every entry of a PLC library, which the model's own definitions in
  # the library's other sources replace at the link: they cannot share a compiler run.
  outside/plc/plccomm/exports.cpp
  outside/plc/plccompiler/exports.cpp
  outside/plc/plcconv/exports.cpp
  outside/plc/plcprodb/exports.cpp
  outside/plc/plcprojdb/exports.cpp
)
