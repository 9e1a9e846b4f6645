#pragma once

// The kit, all of it.
#include "vstgui/base.h"
#include "vstgui/bitmap.h"
#include "vstgui/buttons.h"
#include "vstgui/control.h"
#include "vstgui/draw_context.h"
#include "vstgui/file_selector.h"
#include "vstgui/frame.h"
#include "vstgui/option_menu.h"
#include "vstgui/scroll_view.h"
#include "vstgui/slider.h"
#include "vstgui/text.h"
#include "vstgui/timer.h"
#include "vstgui/view.h"
#include "vstgui/view_container.h"
