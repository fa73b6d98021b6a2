// A second process of the buffering tests: opens a USB link to a station through the connection
// engine and runs the buffering's start and stop; prints "start <code> end <code>" (hexadecimal).
//   buffering_client PRODUCT STATION
#include <cstdio>
#include <cstdlib>

#include "inverter/buffering_operations.h"
#include "inverter/connection_context.h"
#include "platform/com/com.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: buffering_client PRODUCT STATION\n");
        return 2;
    }
    using namespace twr::inverter;
    ConnectionContext context;
    LONG ret = 0;
    context.SetUsbProtocol(std::atoi(argv[1]), std::atoi(argv[2]), 0, 2000, &ret);
    if (context.Open(1, &ret) != S_OK) {
        std::fprintf(stderr, "open: %08X\n", static_cast<unsigned>(ret));
        return 1;
    }
    LONG start = 0, end = 0;
    BufferingReadStart(context, 10, &start);
    BufferingReadEnd(context, &end);
    context.Close(&ret);
    std::printf("start %08X end %08X\n", static_cast<unsigned>(start), static_cast<unsigned>(end));
    return 0;
}
