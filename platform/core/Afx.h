// Everything of the core platform layer, as the system's code includes it.
#pragma once

#include "AfxRes.h"
#include "CmdTarget.h"
#include "Collections.h"
#include "Document.h"
#include "Error.h"
#include "FileFind.h"
#include "Geometry.h"
#include "MbString.h"
#include "ModalUI.h"
#include "Object.h"
#include "Resource.h"
#include "String.h"
#include "TextStream.h"
#include "Types.h"
#include "WinApp.h"
#include "Wnd.h"
