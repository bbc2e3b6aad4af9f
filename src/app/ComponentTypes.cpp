/*
 * Ties string names to component classes in the registry. RegisterComponentTypes first lets the
 * platform modules add their own types, then registers the game's classes one by one, each under a
 * string identical to its class name. It takes no input and has no branches, so a call performs
 * the same registrations whatever options the program was started with. A new game component needs
 * its header included here and a Register line of its own.
 */
#include "app/ComponentTypes.h"

#include "achievements/AchievementEventSO.h"
#include "achievements/AchievementManager.h"
#include "achievements/NotificationCanvasController.h"
#include "ads/AdManager.h"
#include "ads/AdUtility.h"
#include "ads/BannerController.h"
#include "ads/CanvasContainerResizer.h"
#include "ads/CanvasContainerResizerManager.h"
#include "ads/VornRewardedButton.h"
#include "camera/CameraManager.h"
#include "camera/EffectCues.h"
#include "camera/LensrigController.h"
#include "camera/ParticleController.h"
#include "camera/ParticlePlayer.h"
#include "camera/ParticlePoolManager.h"
#include "core/App.h"
#include "core/DelayManager.h"
#include "core/DeviceQualityManager.h"
#include "core/GameEventHandler.h"
#include "core/GameManager.h"
#include "core/Rotator.h"
#include "core/ZentarLogger.h"
#include "debug/IdleTester.h"
#include "debug/ProbeCameraSettings.h"
#include "debug/VornProbeConsole.h"
#include "economy/ButtonAnimator.h"
#include "economy/CurrencyManager.h"
#include "economy/EarningTextEffect.h"
#include "economy/HoveringTextCanvasController.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "economy/MoneyText.h"
#include "economy/ResourceAnimationController.h"
#include "economy/TextEffectController.h"
#include "economy/TopBarCanvasController.h"
#include "economy/TypeText.h"
#include "input/TapManager.h"
#include "leaderboard/LeaderboardItem.h"
#include "leaderboard/LeaderboardScroller.h"
#include "levels/EnvironmentController.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableManager.h"
#include "levels/NextCarBanner.h"
#include "levels/ReturningUserManager.h"
#include "levels/Road.h"
#include "levels/RoadManager.h"
#include "levels/RoadSignController.h"
#include "minigames/DovoroRididMiniGameManager.h"
#include "minigames/EnvironmentObstacle.h"
#include "minigames/EnvironmentTapCanvasController.h"
#include "offers/NewLeagueOfferController.h"
#include "offers/OfferManager.h"
#include "offers/OfferSideUIController.h"
#include "offers/OfferUIController.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/MeshBox.h"
#include "platform/scene/Renderers.h"
#include "platform/scene/VirtualCamera.h"
#include "platform/ui/UiSystem.h"
#include "race/DistanceController.h"
#include "race/RopeController.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/SquadVehicleController.h"
#include "race/VehicleModel.h"
#include "rivals/RivalDebugCanvasController.h"
#include "rivals/RivalManager.h"
#include "rivals/SquadRivalController.h"
#include "skills/AwayEarnings.h"
#include "skills/CheerleaderController.h"
#include "skills/FillImageWText.h"
#include "skills/SkillActiveButtonController.h"
#include "skills/SkillActivePanelController.h"
#include "skills/SkillButtonComponent.h"
#include "skills/SkillFillImageComponent.h"
#include "skills/SkillManager.h"
#include "skills/SkillOfferUIController.h"
#include "skills/TimeManager.h"
#include "ui/Blink.h"
#include "ui/ConfettiUiController.h"
#include "ui/DiscountComponent.h"
#include "ui/FailCanvasController.h"
#include "ui/HapticManager.h"
#include "ui/HoldAndDragTutorial.h"
#include "ui/InfinityCanvasController.h"
#include "ui/IntroCanvasController.h"
#include "ui/IntroSwipeToPlayCanvasController.h"
#include "ui/ScreenMatchUpdater.h"
#include "ui/SettingsButtonComponent.h"
#include "ui/SettingsUIController.h"
#include "ui/ShadowTextComponent.h"
#include "ui/SuccessCanvasController.h"
#include "ui/TapTutorialTrigger.h"
#include "ui/TutorialUiController.h"
#include "ui/UiManager.h"
#include "workers/CharacterAnimation.h"
#include "workers/CharacterController.h"
#include "workers/CharacterDebugger.h"
#include "workers/CharacterManager.h"
#include "workers/MergeController.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"
#include "workers/PlayerMuscleController.h"
#include "workers/PlayerSetter.h"
#include "workers/Ragdoll.h"
#include "workers/SpawningAreaController.h"
#include "workers/TrailController.h"
#include "workers/UserMergeController.h"
#include "workers/WorkerRenderer.h"

namespace heave {

// Has to run before anything looks up one of these components by name, since a name is unknown
// until its line has run. There is no guard against a second call here: a repeat hands all the
// names to the registry again.
void RegisterComponentTypes() {
    // The seven helpers list the types of their own modules. A new platform type, for instance a
    // UI or physics component, therefore belongs in its module's helper and not in the list of
    // game classes below.
    RegisterUiComponentTypes();
    RegisterPhysicsComponentTypes();
    RegisterCameraComponentTypes();
    RegisterMeshComponentTypes();
    RegisterRendererComponentTypes();
    RegisterEffectComponentTypes();
    RegisterVirtualCameraComponentTypes();
    // The compiler checks the type argument but not the string: a misspelt name, or the name of
    // another class, still builds. Renaming a class does not change its string either. If the
    // string is changed along with it, text that still uses the old name no longer matches, so
    // both sides have to change together.
    ComponentRegistry::Register<App>("App");
    ComponentRegistry::Register<ZentarLogger>("ZentarLogger");
    ComponentRegistry::Register<GameManager>("GameManager");
    ComponentRegistry::Register<GameEventHandler>("GameEventHandler");
    ComponentRegistry::Register<DelayManager>("DelayManager");
    ComponentRegistry::Register<TapManager>("TapManager");
    ComponentRegistry::Register<Rotator>("Rotator");
    // The entries do not refer to each other, so their order among themselves does not decide
    // which names exist. The grouping only helps the reader, and a new line can go beside its
    // relatives.
    ComponentRegistry::Register<CurrencyManager>("CurrencyManager");
    ComponentRegistry::Register<IncrementalManager>("IncrementalManager");
    ComponentRegistry::Register<IncrementalButtonSetter>("IncrementalButtonSetter");
    ComponentRegistry::Register<IncrementalCanvasController>("IncrementalCanvasController");
    ComponentRegistry::Register<SpawningAreaController>("SpawningAreaController");
    ComponentRegistry::Register<PlayerSetter>("PlayerSetter");
    ComponentRegistry::Register<PlayerController>("PlayerController");
    ComponentRegistry::Register<PlayerAnimationController>("PlayerAnimationController");
    ComponentRegistry::Register<PlayerMuscleController>("PlayerMuscleController");
    ComponentRegistry::Register<TrailController>("TrailController");
    ComponentRegistry::Register<CharacterDebugger>("CharacterDebugger");
    ComponentRegistry::Register<WorkerRenderer>("WorkerRenderer");
    ComponentRegistry::Register<CharacterManager>("CharacterManager");
    // The Character and Player families are separate classes with separate headers, and several
    // names differ only in that first word, such as CharacterController and PlayerController.
    // Check both the type and the string when copying a line from one family to the other.
    ComponentRegistry::Register<CharacterController>("CharacterController");
    ComponentRegistry::Register<CharacterAnimation>("CharacterAnimation");
    ComponentRegistry::Register<Ragdoll>("Ragdoll");
    ComponentRegistry::Register<PlayerContainer>("PlayerContainer");
    ComponentRegistry::Register<LevelTableManager>("LevelTableManager");
    ComponentRegistry::Register<DistanceController>("DistanceController");
    ComponentRegistry::Register<MergeController>("MergeController");
    ComponentRegistry::Register<UserMergeController>("UserMergeController");
    ComponentRegistry::Register<SquadUserController>("SquadUserController");
    ComponentRegistry::Register<SquadMovement>("SquadMovement");
    ComponentRegistry::Register<SquadVehicleController>("SquadVehicleController");
    ComponentRegistry::Register<VehicleModel>("VehicleModel");
    ComponentRegistry::Register<RopeController>("RopeController");
    ComponentRegistry::Register<RivalManager>("RivalManager");
    ComponentRegistry::Register<SquadRivalController>("SquadRivalController");
    ComponentRegistry::Register<LevelManager>("LevelManager");
    ComponentRegistry::Register<RoadManager>("RoadManager");
    ComponentRegistry::Register<Road>("Road");
    ComponentRegistry::Register<EnvironmentController>("EnvironmentController");
    ComponentRegistry::Register<RoadSignController>("RoadSignController");
    // This class and RoadNextVehicleController have no include of their own name; their
    // declarations arrive through another header in the list. An include that seems to serve a
    // single class may therefore be needed by further entries, so look for such types before
    // removing one.
    ComponentRegistry::Register<RoadOfferSignController>("RoadOfferSignController");
    ComponentRegistry::Register<RoadNextVehicleController>("RoadNextVehicleController");
    ComponentRegistry::Register<UiManager>("UiManager");
    ComponentRegistry::Register<ScreenMatchUpdater>("ScreenMatchUpdater");
    ComponentRegistry::Register<TopBarCanvasController>("TopBarCanvasController");
    ComponentRegistry::Register<SkillFillImageComponent>("SkillFillImageComponent");
    ComponentRegistry::Register<FillImageWText>("FillImageWText");
    ComponentRegistry::Register<MoneyText>("MoneyText");
    ComponentRegistry::Register<TextEffectController>("TextEffectController");
    ComponentRegistry::Register<HoveringTextCanvasController>("HoveringTextCanvasController");
    ComponentRegistry::Register<ButtonAnimator>("ButtonAnimator");
    ComponentRegistry::Register<TimeManager>("TimeManager");
    ComponentRegistry::Register<SkillManager>("SkillManager");
    // The skills on screen: the panel's buttons, the offer screen's cards, the cheerleaders.
    ComponentRegistry::Register<SkillActivePanelController>("SkillActivePanelController");
    ComponentRegistry::Register<SkillActiveButtonController>("SkillActiveButtonController");
    ComponentRegistry::Register<SkillOfferUIController>("SkillOfferUIController");
    ComponentRegistry::Register<SkillButtonComponent>("SkillButtonComponent");
    ComponentRegistry::Register<CheerleaderController>("CheerleaderController");
    ComponentRegistry::Register<ReturningUserManager>("ReturningUserManager");
    // The advertising group holds only components. VornAdEvents, the event hub, has no entry
    // because it is a plain class that does not derive from Component.
    ComponentRegistry::Register<AdManager>("AdManager");
    // VornRewardedButton finds this class through AdUtility::Instance() at the moment of the
    // click, not through a reference set beforehand. If that returns null, the click ends at once
    // in the button's failure path, so a scene with working rewarded buttons needs an AdUtility
    // too.
    ComponentRegistry::Register<AdUtility>("AdUtility");
    // Its data supplies just the optional "image" name, and a value that is not a string is logged
    // and ignored. The reward type and the callbacks cannot come from data: code must call Init,
    // and until then the type is None and the class has attached no click handler.
    ComponentRegistry::Register<VornRewardedButton>("VornRewardedButton");
    ComponentRegistry::Register<BannerController>("BannerController");
    // The container and its manager can come to life in either order. The manager's Awake collects
    // containers found in the scene, and a container that becomes active later registers itself
    // and receives the current banner state.
    ComponentRegistry::Register<CanvasContainerResizer>("CanvasContainerResizer");
    // One manager per scene stays: in Awake, a manager that is not the one the scene search
    // returns destroys itself before it touches its list. A second one in the same scene therefore
    // adds no second set of updates.
    ComponentRegistry::Register<CanvasContainerResizerManager>("CanvasContainerResizerManager");
    ComponentRegistry::Register<ResourceAnimationController>("ResourceAnimationController");
    ComponentRegistry::Register<EarningTextEffect>("EarningTextEffect");
    ComponentRegistry::Register<NextCarBanner>("NextCarBanner");
    ComponentRegistry::Register<TypeText>("TypeText");
    ComponentRegistry::Register<LeaderboardScroller>("LeaderboardScroller");
    ComponentRegistry::Register<LeaderboardItem>("LeaderboardItem");
    ComponentRegistry::Register<AchievementManager>("AchievementManager");
    ComponentRegistry::Register<AchievementEventSO>("AchievementEventSO");
    ComponentRegistry::Register<NotificationCanvasController>("NotificationCanvasController");
    ComponentRegistry::Register<DovoroRididMiniGameManager>("DovoroRididMiniGameManager");
    ComponentRegistry::Register<EnvironmentTapCanvasController>("EnvironmentTapCanvasController");
    ComponentRegistry::Register<EnvironmentObstacle>("EnvironmentObstacle");
    // The presentation: game-state screens, tutorials, settings, small UI pieces, cameras, effects.
    ComponentRegistry::Register<DeviceQualityManager>("DeviceQualityManager");
    ComponentRegistry::Register<IntroCanvasController>("IntroCanvasController");
    ComponentRegistry::Register<IntroSwipeToPlayCanvasController>("IntroSwipeToPlayCanvasController");
    ComponentRegistry::Register<FailCanvasController>("FailCanvasController");
    // Another class without an include of its own name. The groups follow use and not folders:
    // DeviceQualityManager at the head of this group comes from core/, while the intro screens
    // after it come from ui/.
    ComponentRegistry::Register<AwayEarningsCanvasController>("AwayEarningsCanvasController");
    ComponentRegistry::Register<SuccessCanvasController>("SuccessCanvasController");
    ComponentRegistry::Register<TutorialUiController>("TutorialUiController");
    ComponentRegistry::Register<HoldAndDragTutorial>("HoldAndDragTutorial");
    ComponentRegistry::Register<InfinityCanvasController>("InfinityCanvasController");
    ComponentRegistry::Register<TapTutorialTrigger>("TapTutorialTrigger");
    ComponentRegistry::Register<SettingsUIController>("SettingsUIController");
    ComponentRegistry::Register<SettingsButtonComponent>("SettingsButtonComponent");
    ComponentRegistry::Register<HapticManager>("HapticManager");
    ComponentRegistry::Register<ConfettiUiController>("ConfettiUiController");
    ComponentRegistry::Register<DiscountComponent>("DiscountComponent");
    ComponentRegistry::Register<ShadowTextComponent>("ShadowTextComponent");
    ComponentRegistry::Register<Blink>("Blink");
    ComponentRegistry::Register<CameraManager>("CameraManager");
    ComponentRegistry::Register<LensrigController>("LensrigController");
    // The three particle classes from here on come from camera/ and are registered one by one.
    // They are apart from the platform's effect types, which RegisterEffectComponentTypes has
    // already added above.
    ComponentRegistry::Register<ParticlePoolManager>("ParticlePoolManager");
    ComponentRegistry::Register<ParticleController>("ParticleController");
    ComponentRegistry::Register<ParticlePlayer>("ParticlePlayer");
    ComponentRegistry::Register<EffectCues>("EffectCues");
    // No preprocessor condition surrounds the debugging types, here or at the end of the list, so
    // their names are registered in every build. Options such as --idle-test have no influence on
    // this. Register gets a name but no scene or owner object, so whether such a component takes
    // part in a run is decided elsewhere.
    ComponentRegistry::Register<RivalDebugCanvasController>("RivalDebugCanvasController");
    ComponentRegistry::Register<VornProbeConsole>("VornProbeConsole");
    ComponentRegistry::Register<IdleTester>("IdleTester");
    // The offers: the timed and worker offers, their popup, the side bar and the new-league screen.
    ComponentRegistry::Register<OfferManager>("OfferManager");
    ComponentRegistry::Register<OfferUIController>("OfferUIController");
    ComponentRegistry::Register<OfferSideUIController>("OfferSideUIController");
    // The side bar needs two entries, one for the bar and one for its button. The button class has
    // no include of its own name, so the offer headers should be kept together with both lines.
    ComponentRegistry::Register<OfferSideButtonController>("OfferSideButtonController");
    ComponentRegistry::Register<NewLeagueOfferController>("NewLeagueOfferController");
    // The last three classes have no includes of their own names. The header
    // debug/ProbeCameraSettings.h is no guide to the strings either, since no class is registered
    // as plain "ProbeCameraSettings"; a lookup must use one of the full class names.
    ComponentRegistry::Register<ProbeCameraSettingsButtonCanvas>("ProbeCameraSettingsButtonCanvas");
    ComponentRegistry::Register<ProbeCameraSettingsCanvasController>("ProbeCameraSettingsCanvasController");
    ComponentRegistry::Register<InGameCameraDragging>("InGameCameraDragging");
}

}  // namespace heave
