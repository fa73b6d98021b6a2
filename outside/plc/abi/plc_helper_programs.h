// What the PLC middleware and its helper programs agree on: the titles of the helpers' windows,
// by which the middleware finds them and asks them to close, the shared-memory server's argument,
// and the named mutex the monitoring logger holds while it runs.
#pragma once

namespace twr::plc {

inline constexpr const char* kSharedMemoryServerTitle = "MEMHUB(Share Memory Server)";
// The same window on a Japanese installation.
inline constexpr const char* kSharedMemoryServerTitleJapanese = "MEMHUB(共有メモリサーバー)";
inline constexpr const char* kSharedMemoryServerArgument = "/V0";
// The logger's whole window title.
inline constexpr const char* kMonitoringLoggerTitle = " - TlMonLogger";
inline constexpr const char* kMonitoringLoggerPresenceMutex = "tlMonitoringLogger_Packeage";

}  // namespace twr::plc
