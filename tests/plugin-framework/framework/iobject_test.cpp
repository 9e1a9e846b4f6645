/*
 * Asks a component, a host and a parameter, each through its iobject base, for a list of class
 * names, and expects a pointer back only for the object's own class; interface names are refused
 * as well.
 */
#include "framework/iobject.h"

#include "plugin-framework/framework/framework_fakes.h"

#include <gtest/gtest.h>

namespace {

TEST(iobject, each_class_answers_its_own_class_name_only)
{
    ov1_test::attached a;
    ov1::iobject* component = a.component.get();
    ov1::iobject* host = a.host.get();
    ov1::iobject* parameter = a.component->get_parameter(0).get();
    struct asked {
        ov1::iobject* object;
        // The exact address expected back. The caller will cast the void pointer straight to the
        // named class, so it must point at that part of the object, which can differ from the
        // iobject part.
        void* as_class;
        const char* answered;
    };
    const asked objects[] = {
        {component, static_cast<ov1::ccomponent_v1*>(a.component.get()), "ccomponent_v1"},
        {host, static_cast<ov1::chost_v1*>(a.host.get()), "chost_v1"},
        {parameter, dynamic_cast<ov1::cparameter_v1*>(parameter), "cparameter_v1"},
    };
    const char* names[] = {"ccomponent_v1", "chost_v1", "cparameter_v1", "cview_v1", "icomponent_v1", "ihost_v1",
                           "iparameter_v1", "iview_v1", "lut_exporter", ""};
    for (const asked& object : objects) {
        for (const char* name : names) {
            SCOPED_TRACE(std::string(object.answered) + " asked for " + name);
            // Starts non-null, so a refusal is seen to write nullptr.
            void* out = &out;
            const bool answered = object.object->query_interface(name, &out);
            EXPECT_EQ(answered, std::string(name) == object.answered);
            EXPECT_EQ(out, answered ? object.as_class : nullptr);
            EXPECT_FALSE(object.object->query_interface(name, nullptr));
        }
    }
}

} // namespace
