// The built methods of CTlCommunication's periphery interfaces: the network diagnosis chain
// (tl_diagnosis.cpp), the PC interface board (tl_board_system.cpp) and the general controller
// (tl_general_controller.cpp); included by tl_communication.h before the class declares its
// interfaces' methods.
#pragma once

#define TESSELPC_BUILT_PnetNetworkTest ~, 1
#define TESSELPC_BUILT_PnetLoopTest ~, 1
#define TESSELPC_BUILT_PnetConfigurationTest ~, 1
#define TESSELPC_BUILT_PnetStationOrderTest ~, 1
#define TESSELPC_BUILT_PnetCommunicationTest ~, 1
#define TESSELPC_BUILT_EtherTurnTest ~, 1
#define TESSELPC_BUILT_EtherPingTest ~, 1
#define TESSELPC_BUILT_EtherPutoutErr ~, 1
#define TESSELPC_BUILT_NetworkTestPnetG ~, 1
#define TESSELPC_BUILT_NetworkMonitorPnetG ~, 1
#define TESSELPC_BUILT_StationMonitorPnetG ~, 1
#define TESSELPC_BUILT_ClearErrorCountPnetG ~, 1
#define TESSELPC_BUILT_ConnectionInformationGetPnetG ~, 1
#define TESSELPC_BUILT_ConnectionOrderInformationGetPnetG ~, 1
#define TESSELPC_BUILT_StatusLogDataInformationReadFieldNet ~, 1
#define TESSELPC_BUILT_StatusLogDataReadFieldNet ~, 1
#define TESSELPC_BUILT_NetworkMonitorPnetG2 ~, 1
#define TESSELPC_BUILT_StationMonitorPnetG2 ~, 1
#define TESSELPC_BUILT_ConnectionInformationGetPnetG2 ~, 1
#define TESSELPC_BUILT_NetworkInformationGetFieldEnet ~, 1
#define TESSELPC_BUILT_SelectStInformationGetFieldEnet ~, 1
#define TESSELPC_BUILT_ConfigurationMonitorInformationGetFieldEnet ~, 1
#define TESSELPC_BUILT_EventHistoryClearFieldEnet ~, 1
#define TESSELPC_BUILT_CountEventHistoryGetFieldEnet ~, 1
#define TESSELPC_BUILT_EventHistoryContentsGetFieldEnet ~, 1
#define TESSELPC_BUILT_EventHistorySettingSetFieldEnet ~, 1
#define TESSELPC_BUILT_EventHistorySettingGetFieldEnet ~, 1
#define TESSELPC_BUILT_NetworkCreationGetFieldEnet ~, 1
#define TESSELPC_BUILT_StationNumberSetFieldEnet ~, 1
#define TESSELPC_BUILT_TempReserveStationReleaseSetFieldEnet ~, 1
#define TESSELPC_BUILT_TempErrorInvalidStationSetFieldEnet ~, 1
#define TESSELPC_BUILT_CableTestFieldEnet ~, 1
#define TESSELPC_BUILT_NetworkTestFieldEnet ~, 1
#define TESSELPC_BUILT_ConfigurationMonitorInformationGetFieldEnet2 ~, 1
#define TESSELPC_BUILT_NetworkCreationGetFieldEnet2 ~, 1
#define TESSELPC_BUILT_KBSendExist ~, 1
#define TESSELPC_BUILT_KBSendNone ~, 1
#define TESSELPC_BUILT_KBRecv ~, 1
#define TESSELPC_BUILT_LEDRead ~, 1
#define TESSELPC_BUILT_VersionRead ~, 1
#define TESSELPC_BUILT_BoardNumberRead ~, 1
#define TESSELPC_BUILT_BoardReset ~, 1
#define TESSELPC_BUILT_ModeSetting ~, 1
#define TESSELPC_BUILT_BoardModeRead ~, 1
#define TESSELPC_BUILT_BoardModeWrite ~, 1
#define TESSELPC_BUILT_SwitchInformationRead ~, 1
#define TESSELPC_BUILT_FieldNetBufferRead ~, 1
#define TESSELPC_BUILT_FieldNetBufferWrite ~, 1
#define TESSELPC_BUILT_GeneralControllerDataReceive ~, 1
#define TESSELPC_BUILT_GeneralControllerDataSend ~, 1
#define TESSELPC_BUILT_GeneralControllerDataSendReceive ~, 1
#define TESSELPC_BUILT_SetRequestType ~, 1
