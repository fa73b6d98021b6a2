// A second process on the serial link: loads the shared library SerialLink and runs one command a
// line from its input, answering one line each ("result error [data]"):
//   open PORT BAUD BITS PARITY STOP WAIT CRLF TIMEOUT     -> result error handle
//   read HANDLE EXT STATION COMMAND DATA|- LENGTH         -> result error data
//   reads HANDLE COUNT EXT STATION COMMAND LENGTH EXPECT  -> COUNT reads: the number whose data
//                                                            was EXPECT
//   write HANDLE EXT STATION COMMAND DATA                 -> result error
//   close HANDLE                                          -> result error
//   pid                                                   -> the process id
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {
using OpenFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                std::int32_t, std::int32_t, std::int32_t*, std::int32_t*);
using CloseFn = std::int32_t (*)(std::int32_t, std::int32_t*);
using ReadFn = std::int32_t (*)(std::int32_t, std::int32_t, const char*, const char*, const char*, std::int32_t, char*,
                                std::int32_t, std::int32_t*);
using WriteFn = std::int32_t (*)(std::int32_t, std::int32_t, const char*, const char*, const char*, std::int32_t,
                                 std::int32_t*);
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: serial_link_client LIBRARY\n";
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::cerr << dlerror() << "\n";
        return 1;
    }
    const auto open = reinterpret_cast<OpenFn>(dlsym(library, "InvOpen"));
    const auto close = reinterpret_cast<CloseFn>(dlsym(library, "InvClose"));
    const auto read = reinterpret_cast<ReadFn>(dlsym(library, "InvRead"));
    const auto write = reinterpret_cast<WriteFn>(dlsym(library, "InvWrite"));
    if (!open || !close || !read || !write) return 1;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        std::int32_t error = 0, result = 0;
        std::string extra;
        if (verb == "open") {
            std::int32_t a[8] = {}, handle = 0;
            for (auto& v : a) in >> v;
            result = open(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], &handle, &error);
            extra = std::to_string(handle);
        } else if (verb == "read" || verb == "reads") {
            std::int32_t handle = 0, count = 1, ext = 0, length = 0;
            std::string station, command, data, expect;
            in >> handle;
            if (verb == "reads") in >> count;
            in >> ext >> station >> command;
            if (verb == "read") in >> data;
            in >> length;
            if (verb == "reads") in >> expect;
            if (data == "-") data.clear();
            std::string answer(static_cast<std::size_t>(length), '\0');
            int matched = 0;
            for (int k = 0; k < count; ++k) {
                result = read(handle, ext, station.c_str(), command.c_str(), data.data(),
                              static_cast<std::int32_t>(data.size()), answer.data(), length, &error);
                if (result == 1 && answer == expect) ++matched;
                if (result != 1) break;
            }
            extra = verb == "read" ? answer : std::to_string(matched);
        } else if (verb == "write") {
            std::int32_t handle = 0, ext = 0;
            std::string station, command, data;
            in >> handle >> ext >> station >> command >> data;
            result = write(handle, ext, station.c_str(), command.c_str(), data.data(),
                           static_cast<std::int32_t>(data.size()), &error);
        } else if (verb == "close") {
            std::int32_t handle = 0;
            in >> handle;
            result = close(handle, &error);
        } else if (verb == "pid") {
            result = 1;
            extra = std::to_string(::getpid());
        } else {
            result = -1;
        }
        std::cout << result << " " << error << (extra.empty() ? "" : " " + extra) << std::endl;
    }
    return 0;
}
