// Everything a window class of the program needs from the framework
// stand-in, in one include.
#pragma once

#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/gdi.h"
#include "ui/icon.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/string_table.h"
#include "ui/win_app.h"
#include "ui/window_tools.h"
#include "ui/window_types.h"
#include "ui/wnd.h"
