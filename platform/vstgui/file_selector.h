#pragma once

#include "vstgui/base.h"

#include <string>
#include <vector>

namespace VSTGUI {

class CFrame;

/// A file type of a file selector.
class CFileExtension {
public:
    CFileExtension(const UTF8String& description, const UTF8String& extension, const UTF8String& mimeType = "",
                   int32 macType = 0, const UTF8String& uti = "")
        : description(description), extension(extension), mimeType(mimeType), macType(macType), uti(uti)
    {
    }
    const UTF8String& getDescription() const { return description; }
    const UTF8String& getExtension() const { return extension; }
    const UTF8String& getMimeType() const { return mimeType; }
    int32 getMacType() const { return macType; }
    const UTF8String& getUTI() const { return uti; }
    bool operator==(const CFileExtension& o) const { return extension == o.extension && description == o.description; }

private:
    UTF8String description;
    UTF8String extension;
    UTF8String mimeType;
    int32 macType;
    UTF8String uti;
};

/// Asks the user for a file. runModal blocks (the frame keeps painting) and answers whether a file was chosen.
/// The save dialog adds the chosen type's extension to a typed name that has none. Without a display it
/// answers false at once; in the headless backend it answers from the script and is recorded.
class CNewFileSelector : public CBaseObject {
public:
    enum Style : int32 { kSelectFile, kSelectSaveFile, kSelectDirectory };

    /// The creator forgets the selector when done.
    static CNewFileSelector* create(CFrame* parent = nullptr, Style style = kSelectFile);

    void setTitle(const UTF8String& newTitle) { title = newTitle; }
    void setInitialDirectory(const UTF8String& folder) { initialDirectory = folder; }
    void setDefaultSaveName(const UTF8String& name) { defaultSaveName = name; }
    void setDefaultExtension(const CFileExtension& extension);
    void setAllowMultiFileSelection(bool state) { multiple = state; }
    void addFileExtension(const CFileExtension& extension) { extensions.push_back(extension); }
    const std::vector<CFileExtension>& getFileExtensions() const { return extensions; }
    Style getStyle() const { return style; }

    bool runModal();
    uint32 getNumSelectedFiles() const { return uint32(selected.size()); }
    /// The chosen file's path (UTF-8), null outside.
    UTF8StringPtr getSelectedFile(uint32 index) const;

private:
    CNewFileSelector(CFrame* parent, Style style) : parent(parent), style(style) {}

    CFrame* parent;
    Style style;
    UTF8String title;
    UTF8String initialDirectory;
    UTF8String defaultSaveName;
    UTF8String defaultExtension;
    bool multiple = false;
    std::vector<CFileExtension> extensions;
    std::vector<std::string> selected;
};

} // namespace VSTGUI
