#pragma once

// The filter API between a host and a filter module as Vexora.8bf and the simulated host (tools/hosts/ps_host/) speak
// it: selectors, result codes, the filter and About records, handles, the document and channel descriptions, the
// suites the module acquires by name and version, and the descriptor procedures of scripting. Only what our code
// uses is declared, written from what the adapter needs; the layouts are ours. See README.md for the conventions
// both sides keep.
#include "four_cc.h"

#include <cstdint>

/// A four-character code as a number (four_cc.h): the first character is the most significant byte.
using OSType = uint32_t;

using OSErr = int16_t;
using SPErr = int32_t;

/// Selectors of the entry point.
enum : int16_t {
    filterSelectorAbout = 0,
    filterSelectorParameters = 1,
    filterSelectorPrepare = 2,
    filterSelectorStart = 3,
    filterSelectorContinue = 4,
    filterSelectorFinish = 5,
};

/// Result codes the module and the host exchange.
enum : int16_t {
    ps_no_error = 0,
    ps_error_exception = -1,          ///< the module caught an exception
    ps_error_out_of_memory = -108,
    ps_error_nil_handle = -109,       ///< no component, or a host object of another kind
    ps_error_user_cancelled = -128,
    ps_error_wrong_type = -1703,      ///< a descriptor item read as another type than it holds
    ps_error_missing_key = -1715,     ///< a key asked for was not in the descriptor
    ps_error_host_insufficient = -30900,
    ps_error_property_undefined = -30901,
    ps_error_bad_channel = -30910,    ///< a channel type the module does not handle
};

/// A host memory block: the address of the block's master pointer. The block can be read and written through
/// it without locking; `getSizeProc` answers its size.
using Handle = char**;

struct HandleProcs {
    Handle (*newProc)(int32_t size);
    void (*disposeProc)(Handle handle);
    int32_t (*getSizeProc)(Handle handle);
};

/// What the host gives plug-ins about its windows: the main window's handle (may be null).
struct PlatformData {
    void* hwnd;
};

/// A rectangle: top and left inside, bottom and right outside.
struct VRect {
    int32_t top, left, bottom, right;
};

/// The host's suite dispenser: a suite is acquired by exact name and version and released once per acquire.
struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, int32_t version);
};

// ---- the document ----

using PIChannelPort = struct ps_channel_port*;

/// Where pixels go or come from: `rowBits` bits per row, `colBits` bits per pixel, samples of `depth` bits
/// starting `bitOffset` bits into each pixel.
struct PixelMemoryDesc {
    void* data;
    int32_t rowBits;
    int32_t colBits;
    int32_t bitOffset;
    int32_t depth;
};

/// A scaled read: the part `sourceRect` of the channel is resampled onto `destinationRect`.
struct PSScaling {
    VRect sourceRect;
    VRect destinationRect;
};

/// Channel types.
enum : int16_t {
    ctUnspecified = 0,
    ctRed = 1,
    ctGreen = 2,
    ctBlue = 3,
    ctTransparency = 4,
    ctSelectionRed = 5,
    ctSelectionGreen = 6,
    ctSelectionBlue = 7,
    ctSelectionMask = 8,
};

struct ReadChannelDesc {
    ReadChannelDesc* next;
    PIChannelPort port;      ///< read port
    PIChannelPort writePort; ///< null when the channel cannot be written
    VRect bounds;
    int32_t depth;           ///< bits per sample
    int16_t channelType;
    const char* name;
};

/// Image modes.
enum : int32_t {
    plugInModeBitmap = 0,
    plugInModeGrayScale = 1,
    plugInModeIndexedColor = 2,
    plugInModeRGBColor = 3,
    plugInModeCMYKColor = 4,
    plugInModeLabColor = 9,
    plugInModeGray16 = 10,
    plugInModeRGB48 = 11,
};

struct ReadImageDocumentDesc {
    int32_t imageMode;
    int32_t depth; ///< bits per sample: 8 or 16 (16-bit samples run 0..32768)
    VRect bounds;
    ReadChannelDesc* targetCompositeChannels;
    ReadChannelDesc* targetTransparency;
    ReadChannelDesc* selection;
};

// ---- scripting ----

using PIDescriptorHandle = Handle;
using PIReadDescriptor = struct ps_read_descriptor*;
using PIWriteDescriptor = struct ps_write_descriptor*;
using DescriptorKeyID = OSType;
using DescriptorTypeID = OSType;
using DescriptorEnumID = OSType;
using DescriptorClassID = OSType;
/// Keys a reader is asked for, ending with a 0 entry; a key among them that the descriptor lacks makes the
/// reader's close answer ps_error_missing_key.
using DescriptorKeyIDArray = const DescriptorKeyID*;

/// Item types getKeyProc reports.
inline constexpr DescriptorTypeID typeInteger = four_cc("long");
inline constexpr DescriptorTypeID typeFloat = four_cc("doub");
inline constexpr DescriptorTypeID typeBoolean = four_cc("bool");
inline constexpr DescriptorTypeID typeEnumerated = four_cc("enum");
inline constexpr DescriptorTypeID typeObject = four_cc("Objc");

struct ReadDescriptorProcs {
    PIReadDescriptor (*openReadDescriptorProc)(PIDescriptorHandle descriptor, DescriptorKeyIDArray keys);
    /// Ends the reading; ps_error_missing_key when a key asked for never came. The handle the reader was opened
    /// on stays the caller's to dispose of.
    OSErr (*closeReadDescriptorProc)(PIReadDescriptor reader);
    /// The next item; false after the last.
    bool (*getKeyProc)(PIReadDescriptor reader, DescriptorKeyID* key, DescriptorTypeID* type, int32_t* flags);
    OSErr (*getIntegerProc)(PIReadDescriptor reader, int32_t* value);
    OSErr (*getFloatProc)(PIReadDescriptor reader, double* value);
    OSErr (*getEnumeratedProc)(PIReadDescriptor reader, DescriptorEnumID* value);
    OSErr (*getBooleanProc)(PIReadDescriptor reader, uint8_t* value);
    /// A new handle holding the object item, for the caller to dispose of through the handle procedures.
    OSErr (*getObjectProc)(PIReadDescriptor reader, DescriptorClassID* object_class, PIDescriptorHandle* object);
};

struct WriteDescriptorProcs {
    PIWriteDescriptor (*openWriteDescriptorProc)();
    /// Ends the writing; a new handle holding the items (the caller disposes of it).
    OSErr (*closeWriteDescriptorProc)(PIWriteDescriptor writer, PIDescriptorHandle* descriptor);
    OSErr (*putIntegerProc)(PIWriteDescriptor writer, DescriptorKeyID key, int32_t value);
    OSErr (*putFloatProc)(PIWriteDescriptor writer, DescriptorKeyID key, const double* value);
    OSErr (*putEnumeratedProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorTypeID type,
                               DescriptorEnumID value);
    OSErr (*putBooleanProc)(PIWriteDescriptor writer, DescriptorKeyID key, bool value);
    OSErr (*putObjectProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID object_class,
                           PIDescriptorHandle object);
};

/// Play information: 0 show the dialog if needed, 1 show it, 2 silent.
enum : int16_t { plugInDialogDontDisplay = 0, plugInDialogDisplay = 1, plugInDialogSilent = 2 };
/// Record information: 0 the dialog is optional.
enum : int16_t { plugInDialogOptional = 0 };

struct PIDescriptorParameters {
    int16_t playInfo;
    int16_t recordInfo;
    PIDescriptorHandle descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
};

// ---- the call's records ----

struct FilterRecord {
    Handle parameters; ///< the plug-in's parameters block; kept by the host from run to run
    HandleProcs* handleProcs;
    PlatformData* platformData;
    ReadImageDocumentDesc* documentInfo;
    PIDescriptorParameters* descriptorParameters;
    void (*progressProc)(int32_t done, int32_t total);
    SPBasicSuite* sSPBasic;
};

struct AboutRecord {
    PlatformData* platformData;
    SPBasicSuite* sSPBasic;
};

/// The module's entry point: the About record for selector 0, the filter record for the others; `data` is the
/// plug-in's slot, kept by the host while the module is loaded.
using PluginMainFunc = void (*)(int16_t selector, void* record, intptr_t* data, int16_t* result);

// ---- suites ----

inline constexpr const char* kPSChannelPortsSuite = "Photoshop ChannelPorts Suite for Plug-ins";
inline constexpr const char* kPSBufferSuite = "Photoshop Buffer Suite for Plug-ins";
inline constexpr const char* kPSPropertySuite = "Photoshop Property Suite for Plug-ins";
inline constexpr const char* kPSColorSpaceSuite = "Photoshop ColorSpace Suite for Plug-ins";
inline constexpr const char* kPSDescriptorRegistrySuite = "61e608b0-40fd-11d1-8da3-00c04fd5f7ee";
inline constexpr const char* kPSActionDescriptorSuite = "df135115-c769-11d0-8079-00c04fd7ec47";

/// Version 3. Every call answers 0 or the host's error code.
struct PSChannelPortsSuite3 {
    SPErr (*CanRead)(PIChannelPort port, bool* can_read);
    SPErr (*CanWrite)(PIChannelPort port, bool* can_write);
    /// Reads `rect` of the channel's base level (level 0) into `destination`.
    SPErr (*ReadPixelsFromLevel)(PIChannelPort port, int32_t level, const VRect* rect,
                                 const PixelMemoryDesc* destination);
    SPErr (*WritePixelsToBaseLevel)(PIChannelPort port, const VRect* rect, const PixelMemoryDesc* source);
    /// Reads `rect` of the channel resampled as `scaling` says (rect lies in the destination rectangle).
    SPErr (*ReadScaledPixels)(PIChannelPort port, const VRect* rect, const PSScaling* scaling,
                              const PixelMemoryDesc* destination);
};

/// Version 2: acquired and held, not called.
struct PSBufferSuite2 {
    char* (*New)(uint32_t* size, uint32_t minimum);
    void (*Dispose)(char** buffer);
};

/// Version 1.
struct PSPropertySuite1 {
    /// A simple property in *simple (complex ones in a new handle, not used here).
    OSErr (*GetPropertyProc)(OSType signature, OSType key, int32_t index, intptr_t* simple, Handle* complex);
};
inline constexpr OSType kPhotoshopSignature = four_cc("8BIM");
inline constexpr OSType propVersion = four_cc("vers");

/// Colour spaces of the ColorSpace suite.
enum : int16_t {
    plugIncolorServicesRGBSpace = 0,
    plugIncolorServicesHSBSpace = 1,
    plugIncolorServicesCMYKSpace = 2,
    plugIncolorServicesLabSpace = 3,
    plugIncolorServicesGraySpace = 4,
    plugIncolorServicesChosenSpace = -1,
};

/// Version 1.
struct PSColorSpaceSuite1 {
    /// Converts `count` colours of 4 bytes (byte 0 not a colour component, then three components of `space`)
    /// into the monitor's RGB, same layout; 0 on success.
    SPErr (*ConvertToMonitorRGB)(int16_t space, const void* input, void* output, uint16_t count);
};

/// The colour space of the document's image mode: RGB modes give RGB, the others their own space.
constexpr int16_t image_mode_colour_space(int32_t image_mode)
{
    switch (image_mode) {
    case plugInModeGrayScale:
    case plugInModeGray16:
    case plugInModeBitmap:
        return plugIncolorServicesGraySpace;
    case plugInModeCMYKColor:
        return plugIncolorServicesCMYKSpace;
    case plugInModeLabColor:
        return plugIncolorServicesLabSpace;
    default:
        return plugIncolorServicesRGBSpace;
    }
}

using PIActionDescriptor = struct ps_action_descriptor*;

/// Version 1: descriptors kept by the host under a key, across runs and (persistent) across sessions.
struct PSDescriptorRegistryProcs1 {
    SPErr (*Register)(const char* key, PIActionDescriptor descriptor, bool persistent);
    SPErr (*Erase)(const char* key);
    /// A new descriptor (the caller frees it) holding what is registered under `key`; null when nothing is.
    SPErr (*Get)(const char* key, PIActionDescriptor* descriptor);
};

/// Version 5 (the part the module uses).
struct PSActionDescriptorProcs5 {
    SPErr (*Make)(PIActionDescriptor* descriptor);
    SPErr (*Free)(PIActionDescriptor descriptor);
    SPErr (*PutData)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t length, const void* data);
    SPErr (*GetDataLength)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t* length);
    SPErr (*GetData)(PIActionDescriptor descriptor, DescriptorKeyID key, void* data);
};
