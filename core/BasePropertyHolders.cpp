/*
 * Collects changes to a settings object and tells listeners about them. A setter ends in
 * DoChanged, which stays quiet while an update bracket is open; closing the bracket runs DoChanged
 * and DoEndUpdate through FBracket. Registered links hear of each event before the holder's own
 * handler.
 */
#include "core/BasePropertyHolders.h"

TPropertyHolderCore::TPropertyHolderCore(QObject* owner)
    : FOwner(owner)
{
    Init();
}

void TPropertyHolderCore::BeginUpdate()
{
    FBracket.Open([this] { DoBeginUpdate(); });
}

void TPropertyHolderCore::EndUpdate()
{
    FBracket.Close([this] { DoChanged(); }, [this] { DoEndUpdate(); });
}

void TPropertyHolderCore::DoChanged()
{
    // Both marks are made before the bracket test, so a change inside a bracket is remembered
    // although nobody is notified yet.
    FBracket.MarkChanged();
    FModifyed = true;
    if (FBracket.InProgress())
        return;
    FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
    CallNotify(OnChanged, this);
}

void TPropertyHolderCore::DoBeginUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnBeginUpdate, this);
    CallNotify(OnBeginUpdate, this);
}

void TPropertyHolderCore::DoEndUpdate()
{
    FEventLinks.Notify(&TBaseEventLink::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
}

TBasePropertyHolderToSubCommandEngine::TBasePropertyHolderToSubCommandEngine(QObject* owner)
    : TPropertyHolderCore(owner)
{
}

TBasePropertyHolderObj::TBasePropertyHolderObj(QObject* owner)
    : TPropertyHolderCore(owner)
{
}

TBasePropertyHolder::TBasePropertyHolder(QObject* owner)
    : TPropertyHolderCore(owner)
{
}
