// The product database's own codes (outside/plc/README.md).
#pragma once

#define PLC_PRODB_NOT_SUPPORTED 0x03020001  // the entry is not modelled
#define PLC_PRODB_ARGUMENT 0x03020002       // argument invalid (null pointer, bad direction, unknown handle)
#define PLC_PRODB_CATALOGUE 0x03020003      // the catalogue "products.json" cannot be read
#define PLC_PRODB_NOT_OPEN 0x03020004       // DBOpen not called (or DBClose since)
#define PLC_PRODB_SELECTION 0x03020005      // the selection text is not of the filter form
#define PLC_PRODB_FIELD 0x03020006          // a field the catalogue does not have
#define PLC_PRODB_NO_SELECTION 0x03020007   // DBSort or a read before DBExtract
#define PLC_PRODB_END 0x03020008            // no record after the last one of the selection
