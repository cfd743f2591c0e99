// Everything of the core platform layer, as the system's code includes it.
#pragma once

#include "Collections.h"
#include "CmdTarget.h"
#include "Document.h"
#include "Error.h"
#include "FileFind.h"
#include "Geometry.h"
#include "MbString.h"
#include "ModalUI.h"
#include "Object.h"
#include "String.h"
#include "Types.h"
#include "WinApp.h"
#include "Wnd.h"
#include "TextStream.h"
