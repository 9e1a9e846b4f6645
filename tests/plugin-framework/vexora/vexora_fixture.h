#pragma once

// A cone effect made by the plug-ins' factory with a recording host attached, and helpers to set its parameters
// as a host or a stored state could (also with ranges wider than the parameters are made with).
#include "plugin-framework/framework/framework_fakes.h"
#include "vexora/lut3d.h"
#include "vexora/vexora.h"
#include "vexora/vexora_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace vexora_test {

struct effect {
    std::shared_ptr<ov1::icomponent_v1> component;
    std::shared_ptr<ov1_test::recording_host> host;

    effect() : component(create_ccomponent()), host(std::make_shared<ov1_test::recording_host>(component))
    {
        component->attach_host(host);
        host->messages.clear();
    }

    ov1::vexora& cone() { return dynamic_cast<ov1::vexora&>(*component); }

    std::shared_ptr<ov1::iparameter_v1> parameter(const std::string& name)
    {
        auto p = component->get_parameter_by_name(name);
        EXPECT_TRUE(p) << name;
        return p;
    }
    template <typename T>
    T& typed(const std::string& name)
    {
        return dynamic_cast<T&>(*parameter(name));
    }

    /// A continuous value in a record whose range is widened to everything, as a stored state may carry it.
    void set_wide(const std::string& name, float value)
    {
        auto p = parameter(name);
        parameter_value record = p->get_value();
        record.value.continuous = value;
        record.minimum.continuous = -std::numeric_limits<float>::infinity();
        record.maximum.continuous = std::numeric_limits<float>::infinity();
        p->set_value(record, true);
    }
    void set_wide_integral(const std::string& name, int32_t value)
    {
        auto p = parameter(name);
        parameter_value record = p->get_value();
        record.value.integral = value;
        record.minimum.integral = std::numeric_limits<int32_t>::min();
        record.maximum.integral = std::numeric_limits<int32_t>::max();
        p->set_value(record, true);
    }
    void set_bool(const std::string& name, bool value) { typed<ov1::cparameter_boolean_v1>(name).set(value, true); }
    void set_color(const std::string& name, const ov1::color4f& c)
    {
        typed<ov1::cparameter_color_v1>(name).set(c, true);
    }

    void render_begin() { host->on_message(framework_message(message_type::render_begin, ov1::invalid_id)); }

    ov1::color4f pixel(const ov1::color4f& in)
    {
        ov1::color4f out{};
        component->process_pixel(0, 0, in, out);
        return out;
    }

    /// The component's current LUT, through its exporter.
    ov1::lut_lattice lut()
    {
        void* exporter = nullptr;
        EXPECT_TRUE(component->query_interface("lut_exporter", &exporter));
        ov1::lut3d exported(2);
        EXPECT_TRUE(static_cast<ov1::lut_exporter*>(exporter)->export_lut(&exported));
        ov1::lut_lattice lattice;
        std::copy(exported.entries.begin(), exported.entries.end(), lattice.begin());
        return lattice;
    }
};

} // namespace vexora_test
