#include "inverter/buffering_operations.h"

#include "inverter/operation_frame.h"

namespace twr::inverter {

namespace {

// The checks every buffering method makes before it would reach the USB link.
HRESULT NotYetAvailable(const ConnectionContext& c, LONG* plRet) {
    const std::int32_t code = operation::Common(c, false);
    return operation::Finish(code != kEngineOk ? code : kEngineNotOnType, plRet);
}

}  // namespace

HRESULT BufferingSetData(ConnectionContext& c, SHORT, const SHORT*, SHORT, const SHORT*, LONG* plRet) {
    if (!plRet) return E_POINTER;
    return NotYetAvailable(c, plRet);
}

HRESULT BufferingSetSamplingTime(ConnectionContext& c, LONG, LONG* plRet) {
    if (!plRet) return E_POINTER;
    return NotYetAvailable(c, plRet);
}

HRESULT BufferingReadStart(ConnectionContext& c, LONG, LONG* plRet) {
    if (!plRet) return E_POINTER;
    return NotYetAvailable(c, plRet);
}

HRESULT BufferingReadEnd(ConnectionContext& c, LONG* plRet) {
    if (!plRet) return E_POINTER;
    return NotYetAvailable(c, plRet);
}

HRESULT BufferingGetData(ConnectionContext& c, LONG* plSize, BYTE** ppbCycle, BYTE** ppbTrip, BYTE** ppbDigitalCh,
                         SHORT** ppsAnalogCh1, SHORT** ppsAnalogCh2, SHORT** ppsAnalogCh3, SHORT** ppsAnalogCh4,
                         LONG* plRet) {
    if (!plRet) return E_POINTER;
    if (!operation::OutsPresent(plRet, plSize, ppbCycle, ppbTrip, ppbDigitalCh, ppsAnalogCh1, ppsAnalogCh2,
                                ppsAnalogCh3, ppsAnalogCh4))
        return E_POINTER;
    return NotYetAvailable(c, plRet);
}

HRESULT BufferingGetDataInfo(ConnectionContext& c, SHORT, SHORT* psDataNo, SHORT* psDecimalPoint, SHORT* psUnitCode,
                             LONG* plFullScale, LONG* plRet) {
    if (!plRet) return E_POINTER;
    if (!operation::OutsPresent(plRet, psDataNo, psDecimalPoint, psUnitCode, plFullScale)) return E_POINTER;
    return NotYetAvailable(c, plRet);
}

HRESULT BufferingSetThreadPriority(ConnectionContext& c, LONG, LONG* plRet) {
    if (!plRet) return E_POINTER;
    return NotYetAvailable(c, plRet);
}

}  // namespace twr::inverter
