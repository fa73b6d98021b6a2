// The built methods of CTlCommunication's operation interfaces (tl_operation.cpp); included by
// tl_communication.h before the class declares its interfaces' methods.
#pragma once

#define TESSELPC_BUILT_RemoteRun ~, 1
#define TESSELPC_BUILT_RemoteStop ~, 1
#define TESSELPC_BUILT_RemotePause ~, 1
#define TESSELPC_BUILT_RemoteReset ~, 1
#define TESSELPC_BUILT_RemoteStepRun ~, 1
#define TESSELPC_BUILT_RemoteLatchClear ~, 1
#define TESSELPC_BUILT_RemoteSystemReset ~, 1
#define TESSELPC_BUILT_RemoteProgramRun ~, 1
#define TESSELPC_BUILT_RemoteProgramStop ~, 1
#define TESSELPC_BUILT_ScanTimeRegist ~, 1
#define TESSELPC_BUILT_ScanTimeFree ~, 1
#define TESSELPC_BUILT_GetScanTime ~, 1
#define TESSELPC_BUILT_ProgramListRegist ~, 1
#define TESSELPC_BUILT_ProgramListFree ~, 1
#define TESSELPC_BUILT_GetProgramList ~, 1
#define TESSELPC_BUILT_IntProgramListRegist ~, 1
#define TESSELPC_BUILT_IntProgramListFree ~, 1
#define TESSELPC_BUILT_GetIntProgramList ~, 1
#define TESSELPC_BUILT_KeywordRegist ~, 1
#define TESSELPC_BUILT_KeywordFree ~, 1
#define TESSELPC_BUILT_KeywordSet ~, 1
#define TESSELPC_BUILT_KeywordReset ~, 1
#define TESSELPC_BUILT_PartsRunRegist ~, 1
#define TESSELPC_BUILT_PartsRunFree ~, 1
#define TESSELPC_BUILT_PartsRun ~, 1
#define TESSELPC_BUILT_GetPartsRunStatus ~, 1
#define TESSELPC_BUILT_ScanTimeDataDetailRead ~, 1
#define TESSELPC_BUILT_KeywordRegist32 ~, 1
#define TESSELPC_BUILT_KeywordFree32 ~, 1
#define TESSELPC_BUILT_KeywordSet32 ~, 1
#define TESSELPC_BUILT_KeywordReset32 ~, 1
