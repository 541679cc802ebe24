#pragma once
// The pair of interfaces between the echo page and the echo window it owns:
// the window runs the page's echo-data file operations through the first and
// the page reflects their state into the window through the second.
#include <QString>

class IEchoListMapSaveLoadEventIntf {
public:
    virtual void SetSaveFullDiagnosticChecked(bool value) = 0;
    virtual void SetSaveToFileEnabled(bool value) = 0;
    virtual void SetLoadFromFileEnabled(bool value) = 0;

protected:
    ~IEchoListMapSaveLoadEventIntf() = default;
};

class IEchoListMapSaveLoadSettingsIntf {
public:
    // Results: 1 done, 0 write/read failed, else an echofile code (EchoDataFileOps.h).
    virtual int SaveEchoDataToFile(const QString& fileName, bool interactive) = 0;
    virtual int LoadEchoDataFromFile(const QString& fileName, bool interactive) = 0;
    virtual void SetSaveLoadEventIntf(IEchoListMapSaveLoadEventIntf* intf) = 0;
    virtual void SetSaveFullDiagnostic(bool on) = 0;
    virtual bool GetSaveFullDiagnostic() const = 0;
    virtual void SetSaveToFileEnabled(bool on) = 0;
    virtual void SetLoadFromFileEnabled(bool on) = 0;
    virtual bool SaveToFileEnabled() const = 0;
    virtual bool LoadFromFileEnabled() const = 0;
    virtual bool SaveToFileVisible() const = 0;
    virtual bool LoadFromFileVisible() const = 0;

protected:
    ~IEchoListMapSaveLoadSettingsIntf() = default;
};
