#pragma once

// The effect API between a host and an effect module, as our adapter (Vexora.aex) and our simulated host speak it:
// the commands, records, callbacks, suites and codes the adapter uses, with the numeric values both sides agree
// on. Field names are ours; every integer is little-endian as on the hosts' own platform.

#include "four_cc.h"

#include <cstddef>
#include <cstdint>

extern "C" {

// ---- results and commands -------------------------------------------------------------------------------------

using PF_Err = int32_t;
enum : PF_Err {
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
    PF_Err_BAD_CALLBACK_PARAM = 516,
};

using PF_Cmd = int32_t;
enum : PF_Cmd {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_GLOBAL_SETDOWN = 3,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_SEQUENCE_SETUP = 5,
    PF_Cmd_SEQUENCE_RESETUP = 6,
    PF_Cmd_SEQUENCE_FLATTEN = 7,
    PF_Cmd_SEQUENCE_SETDOWN = 8,
    PF_Cmd_DO_DIALOG = 9,
    PF_Cmd_FRAME_SETUP = 10,
    PF_Cmd_RENDER = 11,
    PF_Cmd_FRAME_SETDOWN = 12,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
    PF_Cmd_EVENT = 15,
};

inline constexpr uint32_t PF_APPL_ID_AFTER_EFFECTS = four_cc("FXTC");
inline constexpr uint32_t PF_APPL_ID_PREMIERE = four_cc("PrMr");

// ---- flags ------------------------------------------------------------------------------------------------------

enum : uint32_t {
    PF_OutFlag_NON_PARAM_VARY = 0x4,
    PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 0x10,
    PF_OutFlag_I_DO_DIALOG = 0x20,
    PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100,
    PF_OutFlag_PIX_INDEPENDENT = 0x400,
    PF_OutFlag_CUSTOM_UI = 0x8000,
    PF_OutFlag_REFRESH_UI = 0x20000,
    PF_OutFlag_FORCE_RERENDER = 0x400000,
    PF_OutFlag_DEEP_COLOR_AWARE = 0x2000000,
    PF_OutFlag_SEND_UPDATE_PARAMS_UI = 0x4000000,
};
enum : uint32_t {
    PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS = 0x40,
    PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER = 0x8000,
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 0x8000000,
    PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER = 0x10000000,
};

/// Parameter types (param_type).
enum : int32_t {
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_FIX_SLIDER = 2,
    PF_Param_CHECKBOX = 4,
    PF_Param_COLOR = 5,
    PF_Param_POPUP = 7,
    PF_Param_FLOAT_SLIDER = 10,
};
enum : uint32_t { PF_ParamFlag_SUPERVISE = 0x40 };
enum : uint32_t { PF_PUI_NO_ECW_UI = 0x8, PF_PUI_INVISIBLE = 0x200 };
enum : uint32_t { PF_ChangeFlag_CHANGED_VALUE = 1 };
enum : uint32_t { PF_CustomEFlag_COMP = 1, PF_CustomEFlag_LAYER = 2, PF_CustomEFlag_EFFECT = 4 };
/// World flags: bit 0 set = 16 bits per channel.
enum : uint32_t { PF_WorldFlag_DEEP = 1 };
/// Platform data items (get_platform_data).
enum : int32_t { PF_PlatData_MAIN_WND = 0, PF_PlatData_INSTANCE = 4 };

// ---- pixels and worlds ------------------------------------------------------------------------------------------

struct PF_Pixel8 {
    uint8_t alpha, red, green, blue;
};
struct PF_Pixel16 {
    uint16_t alpha, red, green, blue;
};
struct PF_PixelFloat {
    float alpha, red, green, blue;
};
struct PF_Rect {
    int32_t left, top, right, bottom;
};

/// A block of pixels: rows of `rowbytes` bytes from `data`, PF_Pixel16 when world_flags has PF_WorldFlag_DEEP.
struct PF_LayerDef {
    void* data;
    int32_t rowbytes;
    int32_t width;
    int32_t height;
    uint32_t world_flags;
    PF_Rect extent_hint;
};
using PF_EffectWorld = PF_LayerDef;

/// Memory the host owns: a pointer to the block's address, readable without locking.
using PF_Handle = void**;
/// The host's reference for one effect instance in one call; opaque to the module.
struct PF_EffectRefOpaque;
using PF_ProgPtr = PF_EffectRefOpaque*;

// ---- parameter definitions --------------------------------------------------------------------------------------

struct PF_SliderDef { // PF_Param_SLIDER
    int32_t value;
    const char* value_text;
    const char* value_description;
    int32_t valid_min, valid_max, slider_min, slider_max;
    int32_t default_value;
};
struct PF_FixedSliderDef { // PF_Param_FIX_SLIDER, 16.16 fixed point
    int32_t value;
    int32_t valid_min, valid_max, slider_min, slider_max;
    int32_t default_value;
    int16_t precision;
    int16_t display_flags;
};
struct PF_FloatSliderDef { // PF_Param_FLOAT_SLIDER
    double value;
    float valid_min, valid_max, slider_min, slider_max;
    float default_value;
    int16_t precision;
    int16_t display_flags;
    float curve_tolerance;
    uint32_t slider_flags;
};
struct PF_CheckBoxDef { // PF_Param_CHECKBOX
    int32_t value;
    uint8_t default_value;
    const char* label;
};
struct PF_ColorDef { // PF_Param_COLOR
    PF_Pixel8 value;
    PF_Pixel8 default_value;
};
struct PF_PopupDef { // PF_Param_POPUP: value and default count choices from 1
    int32_t value;
    int16_t choice_count;
    int16_t default_value;
    const char* names; ///< the choices joined by '|'; the host copies the text when the definition is added
};

/// One effect parameter; parameter 0 is the input layer.
struct PF_ParamDef {
    union {
        PF_LayerDef layer;
        PF_SliderDef slider;
        PF_FixedSliderDef fixed_slider;
        PF_FloatSliderDef float_slider;
        PF_CheckBoxDef checkbox;
        PF_ColorDef color;
        PF_PopupDef popup;
    } u;
    int32_t param_type;
    char name[32];
    int32_t id;
    uint32_t flags;
    uint32_t ui_flags;
    uint32_t change_flags;
};

struct PF_UserChangedParamExtra {
    int32_t param_index;
};
struct PF_CustomUIInfo {
    int32_t reserved;
    uint32_t events;
    int32_t comp_width, comp_height, comp_alignment;
    int32_t layer_width, layer_height, layer_alignment;
    int32_t preview_width, preview_height, preview_alignment;
};

// ---- callbacks in the call's records ----------------------------------------------------------------------------

struct PF_InData;
using PF_IteratePixel8Func = PF_Err (*)(void* refcon, int32_t x, int32_t y, PF_Pixel8* in, PF_Pixel8* out);
using PF_IteratePixel16Func = PF_Err (*)(void* refcon, int32_t x, int32_t y, PF_Pixel16* in, PF_Pixel16* out);

struct PF_ANSICallbacks {
    char* (*strcpy)(char* destination, const char* source);
};

struct PF_UtilCallbacks {
    /// Stores platform data item `which` at `out` (item 4: the module's instance, a pointer).
    PF_Err (*get_platform_data)(PF_ProgPtr effect_ref, int32_t which, void* out);
    /// Calls `pixel` for every pixel of `area` (null: the whole destination), reading `source`, writing
    /// `destination`; may split the rows among threads.
    PF_Err (*iterate)(PF_InData* in_data, int32_t progress_base, int32_t progress_final, PF_EffectWorld* source,
                      const PF_Rect* area, void* refcon, PF_IteratePixel8Func pixel, PF_EffectWorld* destination);
    PF_Err (*iterate16)(PF_InData* in_data, int32_t progress_base, int32_t progress_final, PF_EffectWorld* source,
                        const PF_Rect* area, void* refcon, PF_IteratePixel16Func pixel,
                        PF_EffectWorld* destination);
    PF_Err (*new_world)(PF_ProgPtr effect_ref, int32_t width, int32_t height, uint32_t world_flags,
                        PF_EffectWorld* world);
    PF_Err (*dispose_world)(PF_ProgPtr effect_ref, PF_EffectWorld* world);
    PF_ANSICallbacks ansi;
};

struct PF_InteractCallbacks {
    /// Appends (index -1) a parameter; the host copies the definition.
    PF_Err (*add_param)(PF_ProgPtr effect_ref, int32_t index, PF_ParamDef* definition);
    PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* info);
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, int32_t index, int32_t time, int32_t time_step,
                             uint32_t time_scale, PF_ParamDef* definition);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* definition);
};

/// The host's suite directory: a suite is acquired by name and version and released the same way.
struct SPBasicSuite {
    int32_t (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    int32_t (*ReleaseSuite)(const char* name, int32_t version);
};

struct PF_InData {
    uint32_t appl_id;
    PF_ProgPtr effect_ref;
    PF_UtilCallbacks* utils;
    PF_InteractCallbacks inter;
    PF_Handle sequence_data;
    int32_t current_time;
    int32_t time_step;
    uint32_t time_scale;
    SPBasicSuite* pica_basicP;
};

struct PF_OutData {
    uint32_t my_version;
    uint32_t out_flags;
    uint32_t out_flags2;
    int32_t num_params;
    PF_Handle sequence_data;
    char return_msg[256];
};

/// The module's one entry point.
using PF_EntryPointFunc = PF_Err (*)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                     PF_LayerDef* output, void* extra);

// ---- suites ------------------------------------------------------------------------------------------------------

inline constexpr const char* kPFANSISuite = "PF ANSI Suite";
struct PF_ANSISuite1 {
    int (*sprintf)(char* buffer, const char* format, ...);
};

inline constexpr const char* kPFHandleSuite = "PF Handle Suite";
struct PF_HandleSuite2 {
    PF_Handle (*host_new_handle)(uint64_t size);
    void* (*host_lock_handle)(PF_Handle handle);
    void (*host_unlock_handle)(PF_Handle handle);
    void (*host_dispose_handle)(PF_Handle handle);
    /// May move the block; updates *handle's block and answers an error when it cannot.
    PF_Err (*host_resize_handle)(uint64_t size, PF_Handle* handle);
    /// The block's size in bytes.
    uint64_t (*host_get_handle_size)(PF_Handle handle);
};

struct AEGP_WorldOpaque;
using AEGP_WorldH = AEGP_WorldOpaque*;
/// World types of AEGP_New.
enum : int32_t { AEGP_WorldType_8 = 1, AEGP_WorldType_16 = 2, AEGP_WorldType_32 = 3 };

inline constexpr const char* kAEGPWorldSuite = "AEGP World Suite";
struct AEGP_WorldSuite3 {
    PF_Err (*AEGP_New)(int32_t plugin_id, int32_t type, int32_t width, int32_t height, AEGP_WorldH* world);
    PF_Err (*AEGP_Dispose)(AEGP_WorldH world);
    PF_Err (*AEGP_GetType)(AEGP_WorldH world, int32_t* type);
    PF_Err (*AEGP_GetSize)(AEGP_WorldH world, int32_t* width, int32_t* height);
    PF_Err (*AEGP_GetRowBytes)(AEGP_WorldH world, uint64_t* row_bytes);
    PF_Err (*AEGP_GetBaseAddr8)(AEGP_WorldH world, PF_Pixel8** pixels);
    PF_Err (*AEGP_GetBaseAddr16)(AEGP_WorldH world, PF_Pixel16** pixels);
    PF_Err (*AEGP_GetBaseAddr32)(AEGP_WorldH world, PF_PixelFloat** pixels);
    /// Describes the world's pixels as an effect world (8- or 16-bit worlds; the world keeps the pixels).
    PF_Err (*AEGP_FillOutPFEffectWorld)(AEGP_WorldH world, PF_EffectWorld* effect_world);
};

inline constexpr const char* kPFEffectUISuite = "PF Effect UI Suite";
struct PF_EffectUISuite1 {
    PF_Err (*PF_SetOptionsButtonName)(PF_ProgPtr effect_ref, const char* name);
};

struct AEGP_EffectRefOpaque;
using AEGP_EffectRefH = AEGP_EffectRefOpaque*;
struct AEGP_StreamRefOpaque;
using AEGP_StreamRefH = AEGP_StreamRefOpaque*;

inline constexpr const char* kAEGPPFInterfaceSuite = "AEGP PF Interface Suite";
struct AEGP_PFInterfaceSuite1 {
    /// May be null in hosts that have no effect references (Premiere).
    PF_Err (*AEGP_GetNewEffectForEffect)(int32_t plugin_id, PF_ProgPtr effect_ref, AEGP_EffectRefH* effect);
};

struct AEGP_ColorVal {
    double alpha, red, green, blue;
};
struct AEGP_StreamValue2 {
    AEGP_StreamRefH stream;
    union {
        double one_d;
        AEGP_ColorVal color;
    } val;
};

/// Versions 7 and 9 offer the calls the adapter makes in the same order.
inline constexpr const char* kAEGPStreamSuite = "AEGP Stream Suite";
struct AEGP_StreamSuite {
    PF_Err (*AEGP_GetNewEffectStreamByIndex)(int32_t plugin_id, AEGP_EffectRefH effect, int32_t index,
                                             AEGP_StreamRefH* stream);
    PF_Err (*AEGP_SetStreamValue)(int32_t plugin_id, AEGP_StreamRefH stream, AEGP_StreamValue2* value);
    PF_Err (*AEGP_DisposeStream)(AEGP_StreamRefH stream);
};

enum : int32_t { AEGP_DynStreamFlag_HIDDEN = 2 };
inline constexpr const char* kAEGPDynamicStreamSuite = "AEGP Dynamic Stream Suite";
struct AEGP_DynamicStreamSuite5 {
    PF_Err (*AEGP_SetDynamicStreamFlag)(AEGP_StreamRefH stream, int32_t flag, bool undoable, bool set);
};

/// Versions 1 and 2 offer AEGP_DisposeEffect alike.
inline constexpr const char* kAEGPEffectSuite = "AEGP Effect Suite";
struct AEGP_EffectSuite {
    PF_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effect);
};

// ---- the editor's preview: the upstream frame and the view's colour transform -----------------------------------
struct AEGP_ItemOpaque;
using AEGP_ItemH = AEGP_ItemOpaque*;
struct AEGP_ItemViewOpaque;
using AEGP_ItemViewP = AEGP_ItemViewOpaque*;
inline constexpr const char* kAEGPItemSuite = "AEGP Item Suite";
struct AEGP_ItemSuite13 {
    /// The item the user works on; null when there is none.
    PF_Err (*AEGP_GetActiveItem)(AEGP_ItemH* item);
    /// The item's most recently used view.
    PF_Err (*AEGP_GetItemMRUView)(AEGP_ItemH item, AEGP_ItemViewP* view);
};

inline constexpr const char* kPFColorSettingsSuite = "PF Color Settings Suite";
struct PF_ColorSettingsSuite3 {
    /// Whether the view shows its pixels through a colour-space transform.
    PF_Err (*PF_DoesViewHaveColorSpaceXform)(AEGP_ItemViewP view, bool* has_transform);
    /// Writes `source`, taken in the working colour space, into `destination` in the view's colour space; the two
    /// may be one world.
    PF_Err (*PF_XformWorkingToViewColorSpace)(AEGP_ItemViewP view, AEGP_WorldH source, AEGP_WorldH destination);
};

struct AEGP_LayerRenderOptionsOpaque;
using AEGP_LayerRenderOptionsH = AEGP_LayerRenderOptionsOpaque*;
inline constexpr const char* kAEGPLayerRenderOptionsSuite = "AEGP Layer Render Options Suite";
struct AEGP_LayerRenderOptionsSuite2 {
    /// Options that render the effect's layer as it enters the effect.
    PF_Err (*AEGP_NewFromUpstreamOfEffect)(int32_t plugin_id, AEGP_EffectRefH effect,
                                           AEGP_LayerRenderOptionsH* options);
    PF_Err (*AEGP_Dispose)(AEGP_LayerRenderOptionsH options);
};

struct AEGP_FrameReceiptOpaque;
using AEGP_FrameReceiptH = AEGP_FrameReceiptOpaque*;
using AEGP_CancelFunc = PF_Err (*)(void* refcon, bool* cancel);
/// Version 8 renders and checks out a layer frame; version 5 reads the receipt's world and checks the frame in.
inline constexpr const char* kAEGPRenderSuite = "AEGP Render Suite";
struct AEGP_RenderSuite8 {
    PF_Err (*AEGP_RenderAndCheckoutLayerFrame)(AEGP_LayerRenderOptionsH options, AEGP_CancelFunc cancel,
                                               void* refcon, AEGP_FrameReceiptH* receipt);
};
struct AEGP_RenderSuite5 {
    PF_Err (*AEGP_GetReceiptWorld)(AEGP_FrameReceiptH receipt, AEGP_WorldH* world);
    PF_Err (*AEGP_CheckinFrame)(AEGP_FrameReceiptH receipt);
};

inline constexpr const char* kPFParamUtilsSuite = "PF Param Utils Suite";
struct PF_ParamUtilsSuite3 {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, int32_t index, const PF_ParamDef* definition);
};

} // extern "C"
