#pragma once

// The base of settings stores that work like an ini file: values named by a section and a key.
// The typed operations are built on ReadString and WriteString and store one form in every
// locale: integers in decimal, booleans as "1" and "0", numbers with "." (readers also accept
// ","), dates as yyyy-mm-dd, times as hh:nn:ss.

#include "Kestrel/KestrelBase/tclasses.h"
#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelBase/texception.h"
#include "Kestrel/KestrelBase/tstrings.h"

#include <string>

namespace tavelon::kestrel {

// A value that could not be stored or deleted.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(std::string fileName)
        : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) = 0;
    virtual void WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;

    // A text of more than two characters that begins with "0x" or "0X" is read as hexadecimal;
    // any other as decimal; a text that is no integer (also "") gives the default.
    virtual int ReadInteger(const std::string& section, const std::string& key, int defaultValue);
    virtual void WriteInteger(const std::string& section, const std::string& key, int value);
    // True for any integer other than 0.
    virtual bool ReadBool(const std::string& section, const std::string& key, bool defaultValue);
    virtual void WriteBool(const std::string& section, const std::string& key, bool value);
    virtual TDateTime ReadDate(const std::string& section, const std::string& key,
                               const TDateTime& defaultValue);
    virtual TDateTime ReadDateTime(const std::string& section, const std::string& key,
                                   const TDateTime& defaultValue);
    // Every digit the double has, so that it reads back unchanged.
    virtual double ReadFloat(const std::string& section, const std::string& key,
                             double defaultValue);
    virtual TDateTime ReadTime(const std::string& section, const std::string& key,
                               const TDateTime& defaultValue);
    virtual void WriteDate(const std::string& section, const std::string& key,
                           const TDateTime& value);
    virtual void WriteDateTime(const std::string& section, const std::string& key,
                               const TDateTime& value);
    virtual void WriteFloat(const std::string& section, const std::string& key, double value);
    virtual void WriteTime(const std::string& section, const std::string& key,
                           const TDateTime& value);

    virtual void ReadSection(const std::string& section, TStringList& strings) = 0;
    virtual void ReadSections(TStringList& strings) = 0;
    virtual void ReadSectionValues(const std::string& section, TStringList& strings) = 0;
    virtual void EraseSection(const std::string& section) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& key) = 0;
    virtual void UpdateFile() = 0;

private:
    std::string fileName_;
};

} // namespace tavelon::kestrel
