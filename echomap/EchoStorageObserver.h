#pragma once
// The echo chart window's tie to one device's echo storage: the holder
// setter's order of notices, the observer link on the holder, the "no echo
// map data" notice, the user's security level mapped to the info parameters'
// access level, and the first-show refresh. The window binds the handlers to
// its overridable operations.
#include "tables/EchoInfoStorageHolderComp.h"

#include <QMetaObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class TEchoStorageObserver {
public:
    TEchoStorageObserver();
    ~TEchoStorageObserver();
    TEchoStorageObserver(const TEchoStorageObserver&) = delete;
    TEchoStorageObserver& operator=(const TEchoStorageObserver&) = delete;

    // Holder setter, in this order: OnHolderChanging, the old holder loses the
    // link, the new one gets it and OnDrawDiagramSeries (or, without a holder,
    // OnClearDiagramSeries), then OnHolderChanged. A holder that is freed
    // detaches itself the same way (its lists are gone, so only the clear runs).
    TEchoInfoStorageHolder* EchoInfoStorageHolder() const { return FHolder.data(); }
    void SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder);

    std::function<void()> OnHolderChanging;
    std::function<void()> OnHolderChanged;
    std::function<void()> OnDrawDiagramSeries;
    std::function<void()> OnClearDiagramSeries;
    // Holder notices: a read began, a read ended, info parameters changed.
    std::function<void()> OnHideNoEchoMapDataMsg;
    std::function<void()> OnShowNoEchoMapDataMsg;
    std::function<void()> OnInfoParamsChanged;

    // A holder is set and its first echo map has no samples.
    bool EchoMapEmpty() const;
    // The notice text to show, empty when none is due.
    QString NoEchoMapDataMsg() const { return EchoMapEmpty() ? NoEchoMapDataText() : QString(); }
    static QString NoEchoMapDataText();

    uint8_t UserSecurityLevel() const { return FUserSecurityLevel; }
    // True when the level changed (the caller then runs its level hook).
    bool SetUserSecurityLevel(uint8_t level);
    // Writes the access level of the current user into the holder's info parameters.
    void ApplyAccessLevel() const;

    // First show: true exactly once. `refresh` says whether the window should
    // start a device read (refresh at first start on, holder set, map empty).
    bool EnabledRefreshAtFirstStart() const { return FEnabledRefreshAtFirstStart; }
    void SetEnabledRefreshAtFirstStart(bool on) { FEnabledRefreshAtFirstStart = on; }
    bool TakeFirstStart(bool& refresh);

private:
    void Detach(bool holderAlive);
    static void Call(const std::function<void()>& f)
    {
        if (f)
            f();
    }

    QPointer<TEchoInfoStorageHolder> FHolder;
    std::unique_ptr<TEchoInfoSHEventLink> FLinksEchoInfoStorageHolder;
    QMetaObject::Connection FHolderGone;
    uint8_t FUserSecurityLevel = 17;
    bool FFirstStart = true;
    bool FEnabledRefreshAtFirstStart = false;
};
