#pragma once

// A recording host, a view that records what reaches it, and a small component with one parameter of each kind,
// for tests of the framework and of what is built on it.
#include "framework/component.h"
#include "framework/host.h"
#include "framework/parameter.h"
#include "framework/view.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ov1_test {

/// The default host, recording every message as it arrives (before the flags change).
class recording_host : public ov1::chost_v1 {
public:
    using chost_v1::chost_v1;
    void on_message(framework_message message) override
    {
        messages.push_back(message);
        chost_v1::on_message(message);
    }
    /// (type, value) of each message in order.
    std::vector<std::pair<message_type, uint32_t>> received() const
    {
        std::vector<std::pair<message_type, uint32_t>> list;
        for (const framework_message& m : messages)
            list.emplace_back(m.type, m.value);
        return list;
    }
    std::vector<framework_message> messages;
};

/// A view whose openness a test sets; it records every parameter change that reaches it.
class fake_view : public ov1::iview_v1 {
public:
    bool query_interface(const std::string&, void** out) override
    {
        if (out)
            *out = nullptr;
        return false;
    }
    ov1::view_size get_preferred_size() override { return {}; }
    bool open(std::shared_ptr<ov1::window>) override { return false; }
    void close() override { open_now = false; }
    bool is_open() override { return open_now; }
    bool process_messages() override { return false; }
    void create_controls() override {}
    void on_parameter_changed(std::shared_ptr<ov1::iparameter_v1> parameter, bool from_host) override
    {
        changes.emplace_back(parameter->get_name(), from_host);
        if (on_change)
            on_change();
    }

    bool open_now = false;
    std::function<void()> on_change; ///< run after each recorded change
    std::vector<std::pair<std::string, bool>> changes; ///< (parameter name, from_host)
};

/// A boolean parameter flagged hidden and bypass.
class flagged_bypass_parameter : public ov1::cparameter_boolean_v1 {
public:
    using cparameter_boolean_v1::cparameter_boolean_v1;
    uint32_t get_flags() override { return ov1::parameter_flag_hidden | ov1::parameter_flag_bypass; }
};

/// Parameters, in index order: "Amount" (continuous 0..100, default 50), "Steps" (integral 1..3, default 1),
/// "Enabled" (boolean, default true), "Tint" (colour, default A 1, R G B 0.5), "Bypass" (bypass flag).
class test_component : public ov1::ccomponent_v1 {
public:
    /// Whether create_parameters makes the bypass parameter.
    explicit test_component(bool with_bypass = true) : with_bypass(with_bypass) {}

    void create_parameters() override
    {
        auto self = weak_from_this();
        parameters.push_back(std::make_shared<ov1::cparameter_continuous_v1>(self, "Amount", 0.0f, 100.0f, 50.0f));
        parameters.push_back(std::make_shared<ov1::cparameter_integral_v1>(self, "Steps", 1, 3, 1));
        parameters.push_back(std::make_shared<ov1::cparameter_boolean_v1>(self, "Enabled", true));
        parameters.push_back(
            std::make_shared<ov1::cparameter_color_v1>(self, "Tint", ov1::color4f{1.0f, 0.5f, 0.5f, 0.5f}));
        if (with_bypass)
            parameters.push_back(std::make_shared<flagged_bypass_parameter>(self, "Bypass", false));
    }
    std::shared_ptr<ov1::iview_v1> create_view() override
    {
        view = std::make_shared<fake_view>();
        return view;
    }
    void on_message(framework_message message) override { received.push_back(message); }

    fake_view& the_view() { return static_cast<fake_view&>(*view); }
    ov1::cparameter_continuous_v1& amount() { return typed<ov1::cparameter_continuous_v1>(0); }
    ov1::cparameter_integral_v1& steps() { return typed<ov1::cparameter_integral_v1>(1); }
    ov1::cparameter_boolean_v1& enabled() { return typed<ov1::cparameter_boolean_v1>(2); }
    ov1::cparameter_color_v1& tint() { return typed<ov1::cparameter_color_v1>(3); }

    std::vector<framework_message> received;

private:
    template <typename T>
    T& typed(int index)
    {
        return dynamic_cast<T&>(*parameters.at(index));
    }
    bool with_bypass;
};

/// A component with a recording host attached and its fake view made (closed).
struct attached {
    std::shared_ptr<test_component> component;
    std::shared_ptr<recording_host> host;

    explicit attached(bool with_bypass = true)
        : component(std::make_shared<test_component>(with_bypass)),
          host(std::make_shared<recording_host>(component))
    {
        component->attach_host(host);
        component->create_view();
        host->messages.clear();
        component->received.clear();
    }
};

} // namespace ov1_test
