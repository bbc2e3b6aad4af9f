#include "app/ComponentTypes.h"

#include "core/App.h"
#include "core/DelayManager.h"
#include "core/GameEventHandler.h"
#include "core/GameManager.h"
#include "core/Rotator.h"
#include "core/ZentarLogger.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/Physics.h"
#include "platform/UiSystem.h"
#include "race/TapManager.h"
#include "skills/FillImageWText.h"
#include "skills/SkillFillImageComponent.h"
#include "ui/ScreenMatchUpdater.h"
#include "ui/UiManager.h"

namespace heave {

void RegisterComponentTypes() {
    RegisterUiComponentTypes();
    RegisterPhysicsComponentTypes();
    RegisterCameraComponentTypes();
    ComponentRegistry::Register<App>("App");
    ComponentRegistry::Register<ZentarLogger>("ZentarLogger");
    ComponentRegistry::Register<GameManager>("GameManager");
    ComponentRegistry::Register<GameEventHandler>("GameEventHandler");
    ComponentRegistry::Register<DelayManager>("DelayManager");
    ComponentRegistry::Register<TapManager>("TapManager");
    ComponentRegistry::Register<Rotator>("Rotator");
    ComponentRegistry::Register<CurrencyManager>("CurrencyManager");
    ComponentRegistry::Register<IncrementalManager>("IncrementalManager");
    ComponentRegistry::Register<IncrementalButtonSetter>("IncrementalButtonSetter");
    ComponentRegistry::Register<IncrementalCanvasController>("IncrementalCanvasController");
    ComponentRegistry::Register<UiManager>("UiManager");
    ComponentRegistry::Register<ScreenMatchUpdater>("ScreenMatchUpdater");
    ComponentRegistry::Register<SkillFillImageComponent>("SkillFillImageComponent");
    ComponentRegistry::Register<FillImageWText>("FillImageWText");
}

}  // namespace heave
