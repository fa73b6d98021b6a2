// The project database's own codes (outside/plc/README.md).
#pragma once

#define PLC_PROJDB_NOT_SUPPORTED 0x03010001  // the entry is not modelled
#define PLC_PROJDB_NOT_THERE 0x03010002      // the project (or a copy's destination) is not there
#define PLC_PROJDB_ARGUMENT 0x03010003       // argument invalid (null pointer, bad size, count or type, unknown handle)
#define PLC_PROJDB_NAME 0x03010004           // folder or project name refused (not one path component)
#define PLC_PROJDB_NOT_OPEN 0x03010005       // no project open on the instance
#define PLC_PROJDB_NO_ITEM 0x03010006        // item not found
#define PLC_PROJDB_STORE 0x03010007          // the store or the marker file could not be read or written
#define PLC_PROJDB_CAPACITY 0x03010008       // an entry buffer smaller than its data
#define PLC_PROJDB_READ_ONLY 0x03010009      // a derived item ("Project!Count", "Project!List", "Project!All") written
