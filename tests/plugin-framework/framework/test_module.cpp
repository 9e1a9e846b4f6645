// A plug-in module built as the plug-ins are, exporting two probes of the framework inside it.
#include "framework/export.h"
#include "framework/hash_id.h"
#include "framework/utils.h"

extern "C" OV1_EXPORT ov1::iutils* ov1_test_module_utils()
{
    return &ov1::utils();
}

extern "C" OV1_EXPORT uint32_t ov1_test_module_localized_id(int language, const char* text)
{
    return hash_id(ov1::iutils::localize(language, text));
}
