// The run-time behaviour the program's procedures rely on, in one include: run-time errors,
// numbered files, number conversions and Format.
#pragma once
#include "platform/vbrt/vb_color.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
