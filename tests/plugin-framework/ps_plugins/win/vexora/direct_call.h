#pragma once

// Calls the adapter's parts in this process with a simulated host's filter record, as a selector would: the
// globals hold the host's channel ports, the host's suite dispenser is the current one, and a component of its
// own carries a host object of the filter.
#include "ps_fixture.h"

#include "filter_entry.h"
#include "filter_resources.h"
#include "ps_host_interface.h"
#include "vexora/vexora.h"

namespace ps_test {

struct direct_call {
    int16_t result = 0;
    ov1::filter_globals globals;
    std::shared_ptr<ov1::icomponent_v1> component;
    std::shared_ptr<ov1::ps_host_interface> host_object;

    explicit direct_call(ps_host::simulated_host& host)
        : component(create_ccomponent()), host_object(std::make_shared<ov1::ps_host_interface>(component))
    {
        component->attach_host(host_object);
        FilterRecord& record = host.filter_record();
        globals.result = &result;
        globals.record = &record;
        globals.document = record.documentInfo;
        const void* ports = nullptr;
        if (host.basic()->AcquireSuite(kPSChannelPortsSuite, 3, &ports) == 0)
            globals.channel_ports = static_cast<const PSChannelPortsSuite3*>(ports);
        ov1::basic_suite = host.basic();
        ov1::current_globals = &globals;
    }
    ~direct_call()
    {
        if (globals.channel_ports != nullptr)
            ov1::basic_suite->ReleaseSuite(kPSChannelPortsSuite, 3);
        ov1::current_globals = nullptr;
        component->detach_host();
    }
    direct_call(const direct_call&) = delete;
    direct_call& operator=(const direct_call&) = delete;

    /// A float lane of an image: 0 A, 1 R, 2 G, 3 B.
    static float lane(const ov1::image& picture, int64_t x, int64_t y, int which)
    {
        return reinterpret_cast<const float*>(picture.row(y))[x * 4 + which];
    }
};

} // namespace ps_test
