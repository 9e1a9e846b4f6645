// A plug-in module built as the plug-ins are, exporting probes of the framework inside it.
#include "framework/export.h"
#include "framework/hash_id.h"
#include "framework/utils.h"
#include "framework/window.h"

#include <string>

extern "C" OV1_EXPORT ov1::iutils* ov1_test_module_utils()
{
    return &ov1::utils();
}

extern "C" OV1_EXPORT uint32_t ov1_test_module_localized_id(int language, const char* text)
{
    return hash_id(ov1::iutils::localize(language, text));
}

// Records the module's handle as a host adapter does, then names the module's window class.
extern "C" OV1_EXPORT const char* ov1_test_module_window_class_name()
{
    ov1::module_instance = ov1::this_module_base();
    static const std::string name = ov1::window_class::instance("ov_icon").class_name();
    return name.c_str();
}
