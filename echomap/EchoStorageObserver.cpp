/*
 * Keeps one observer link registered on the current echo storage holder and passes the holder's
 * notices on to the window's handlers. Setting a holder moves the link from the old one to the new
 * one; a connection to the holder's destroyed signal lets go of it when the holder is freed first.
 * Handlers are plain function members, and an unset one is skipped.
 */
#include "echomap/EchoStorageObserver.h"

#include "echomap/EchoChartRules.h"

TEchoStorageObserver::TEchoStorageObserver()
    : FLinksEchoInfoStorageHolder(std::make_unique<TEchoInfoSHEventLink>())
{
    FLinksEchoInfoStorageHolder->OnSetRefreshFlag = [this](TObject*) { Call(OnHideNoEchoMapDataMsg); };
    FLinksEchoInfoStorageHolder->OnClearRefreshFlag = [this](TObject*) {
        Call(OnDrawDiagramSeries);
        Call(OnShowNoEchoMapDataMsg);
    };
    FLinksEchoInfoStorageHolder->OnParamInfoChanged = [this](TObject*) { Call(OnInfoParamsChanged); };
    // A threshold point edited anywhere moves the curve at once.
    FLinksEchoInfoStorageHolder->OnEndReCalcThresholdMaps = [this](TObject*) { Call(OnDrawDiagramSeries); };
}

TEchoStorageObserver::~TEchoStorageObserver()
{
    // The window is going: no handler may run any more.
    OnHolderChanging = OnHolderChanged = OnDrawDiagramSeries = OnClearDiagramSeries = nullptr;
    // A living holder still has the raw pointer to the link, so it is unregistered here, before
    // the members free the link.
    Detach(FHolder);
}

void TEchoStorageObserver::Detach(bool holderAlive)
{
    QObject::disconnect(FHolderGone);
    if (holderAlive && FHolder)
        FHolder->UnRegisterLink(FLinksEchoInfoStorageHolder.get());
    FHolder = nullptr;
}

void TEchoStorageObserver::SetEchoInfoStorageHolder(TEchoInfoStorageHolder* holder)
{
    // Setting the same holder again gives no notices and no redraw.
    if (holder == FHolder)
        return;
    Call(OnHolderChanging);
    Detach(true);
    FHolder = holder;
    if (holder) {
        // Only the QObject part is left when this fires: never touch the holder then.
        FHolderGone = QObject::connect(holder, &QObject::destroyed, [this] {
            Detach(false);
            Call(OnClearDiagramSeries);
            Call(OnHolderChanged);
        });
        holder->RegisterLink(FLinksEchoInfoStorageHolder.get());
        Call(OnDrawDiagramSeries);
    } else {
        Call(OnClearDiagramSeries);
    }
    Call(OnHolderChanged);
}

bool TEchoStorageObserver::EchoMapEmpty() const
{
    // Without a holder the answer is false, so no notice is due; with one, a missing map counts as
    // empty.
    if (!FHolder)
        return false;
    const TEchoMapItems* map = FHolder->EchoMapAt(0);
    return !map || map->Count() == 0;
}

QString TEchoStorageObserver::NoEchoMapDataText()
{
    return ::NoEchoMapDataText();
}

bool TEchoStorageObserver::SetUserSecurityLevel(uint8_t level)
{
    if (level == FUserSecurityLevel)
        return false;
    FUserSecurityLevel = level;
    return true;
}

void TEchoStorageObserver::ApplyAccessLevel() const
{
    if (FHolder)
        FHolder->EchoMapParamInfos()->SetActualUserTypeAccessLevel(EchoAccessLevelOfSecurityLevel(FUserSecurityLevel));
}

bool TEchoStorageObserver::TakeFirstStart(bool& refresh)
{
    refresh = false;
    if (!FFirstStart)
        return false;
    FFirstStart = false;
    // The first start is used up even when no refresh is due: the next call returns false with
    // refresh false.
    refresh = FEnabledRefreshAtFirstStart && FHolder && EchoMapEmpty();
    return true;
}
