#pragma once

// The check every header guard's load test makes: a refused picture reaches FreeImage's reader neither from memory
// nor from a file, and the log says why.
#include "ov/image_freeimage.h"

#include "support/test_support.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace vexora_test {

/// Loads `file` from memory and, saved as `name` in a fresh folder, from a file: neither load gives a picture, and
/// each says "FreeImage cannot decode this <format> file.".
inline void expect_refused_from_memory_and_file(const QByteArray& file, const std::string& name,
                                                const std::string& format)
{
    const std::string path = make_temp_dir() + "/" + name;
    write_file(path, file.toStdString());
    for (const bool from_file : {false, true}) {
        ov::image_freeimage image(2, 2);
        capture_stream err(std::cerr);
        if (from_file)
            image.load(QString::fromStdString(path), {});
        else
            image.loadFromData(file, {});
        EXPECT_EQ(image.bitmap, nullptr) << from_file;
        EXPECT_EQ(err.text(), "Can't load " + (from_file ? path : std::string("Image")) +
                                  ". FreeImage cannot decode this " + format + " file.\n");
    }
}

} // namespace vexora_test
