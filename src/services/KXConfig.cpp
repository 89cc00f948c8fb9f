/*
 * Fills the configuration object from its JSON asset. The field tables bind JSON keys to members,
 * FromJson runs them over a parsed document, and a loader registered during static initialisation
 * lets the resource system call FromJson for a .json file. Create then asks the resources for the
 * asset by name. The unsigned trait serves ABVersion, the one unsigned field.
 */
#include "services/KXConfig.h"

#include <fstream>

#include "engine/data/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"

namespace sc {
// The A/B version is authored as a non-negative whole number.
template <>
struct FieldTraits<unsigned int> {
  static const char* name() { return "unsigned int"; }
  static bool load(const Json& j, unsigned int& v, FieldLoadContext&) {
    // The integer test comes first because reading a string or an object as a number would throw.
    // 3 is stored; -1, 2.5 and "3" are refused and leave v as it was.
    if (!j.is_number_integer() || j.get<long long>() < 0) return false;
    v = j.get<unsigned int>();
    return true;
  }
  static void copy(const unsigned int& s, unsigned int& d, CloneContext&) { d = s; }
};
}  // namespace sc

namespace Oxvale::Brisklib {

// The strings are the keys looked for in each NotificationsAuto entry, so renaming one orphans
// values already authored, while a member can be renamed freely.
void Notification::Reflect(sc::TypeBuilder<Notification>& t) {
  t.Field("key", &Notification::key);
  t.Field("title", &Notification::title);
  t.Field("message", &Notification::message);
  t.Field("minutes", &Notification::minutes);
  t.Field("repeats", &Notification::repeats);
  t.Field("optionAlert", &Notification::optionAlert);
  t.Field("optionSound", &Notification::optionSound);
  t.Field("optionBadge", &Notification::optionBadge);
  t.Field("numberBadge", &Notification::numberBadge);
}

// A new member needs a line here as well, or it stays at its initial value from the class whatever
// the asset says. VERSION is left out, being a constant of the code.
void KXConfig::Reflect(sc::TypeBuilder<KXConfig>& t) {
  t.Field("gameKxId", &KXConfig::gameKxId);
  t.Field("Vibration", &KXConfig::Vibration);
  t.Field("VibrationDebugLog", &KXConfig::VibrationDebugLog);
  t.Field("SoundEffect", &KXConfig::SoundEffect);
  t.Field("SoundMusic", &KXConfig::SoundMusic);
  t.Field("NotifAuthorizationAlert", &KXConfig::NotifAuthorizationAlert);
  t.Field("NotifAuthorizationBadge", &KXConfig::NotifAuthorizationBadge);
  t.Field("NotifAuthorizationSound", &KXConfig::NotifAuthorizationSound);
  t.Field("NotificationsAuto", &KXConfig::NotificationsAuto);
  t.Field("ABVersion", &KXConfig::ABVersion);
  t.Field("ABForcedSample", &KXConfig::ABForcedSample);
  t.Field("ABSamples", &KXConfig::ABSamples);
  t.Field("ABDebugLog", &KXConfig::ABDebugLog);
  t.Field("UseBanners", &KXConfig::UseBanners);
  t.Field("UseBannersInEditor", &KXConfig::UseBannersInEditor);
  t.Field("TransparentBannerBackground", &KXConfig::TransparentBannerBackground);
  t.Field("InterstitialInterval", &KXConfig::InterstitialInterval);
  t.Field("rewardedResetDelay", &KXConfig::rewardedResetDelay);
  t.Field("activeLogs", &KXConfig::activeLogs);
  t.Field("Name", &KXConfig::Name);
  t.Field("SocialAppId", &KXConfig::SocialAppId);
  t.Field("SocialClientToken", &KXConfig::SocialClientToken);
  t.Field("appleId", &KXConfig::appleId);
  t.Field("MmpAttribution", &KXConfig::MmpAttribution);
  t.Field("AdNetworkAndroidAppId", &KXConfig::AdNetworkAndroidAppId);
  t.Field("AdNetworkIosAppId", &KXConfig::AdNetworkIosAppId);
  t.Field("AndroidInterstitial", &KXConfig::AndroidInterstitial);
  t.Field("AndroidRewarded", &KXConfig::AndroidRewarded);
  t.Field("AndroidBanner", &KXConfig::AndroidBanner);
  t.Field("IosInterstitial", &KXConfig::IosInterstitial);
  t.Field("IosRewarded", &KXConfig::IosRewarded);
  t.Field("IosBanner", &KXConfig::IosBanner);
  t.Field("BidderAndroidAppID", &KXConfig::BidderAndroidAppID);
  t.Field("BidderAndroidInterstitial", &KXConfig::BidderAndroidInterstitial);
  t.Field("BidderAndroidRewarded", &KXConfig::BidderAndroidRewarded);
  t.Field("BidderAndroidBanner", &KXConfig::BidderAndroidBanner);
  t.Field("BidderIosAppID", &KXConfig::BidderIosAppID);
  t.Field("BidderIosInterstitial", &KXConfig::BidderIosInterstitial);
  t.Field("BidderIosRewarded", &KXConfig::BidderIosRewarded);
  t.Field("BidderIosBanner", &KXConfig::BidderIosBanner);
  t.Field("AttributionApiKey", &KXConfig::AttributionApiKey);
  t.Field("ApiUrlProd", &KXConfig::ApiUrlProd);
  t.Field("ApiUrlDev", &KXConfig::ApiUrlDev);
}

// Nothing is put between the tag and msg, so callers start msg with a space, as Create does.
void KXConfig::LogWarning(const std::string& msg) { sc::Log::Warning("[Brisklib][CONFIG]" + msg); }

std::unique_ptr<KXConfig> KXConfig::FromJson(const sc::Json& j, const std::string& file) {
  auto cfg = std::make_unique<KXConfig>();
  sc::FieldLoadContext ctx;
  ctx.file = file;
  ctx.objectPath = "KXConfig";
  // A refusal is reported with the file and object path set above, and the object is returned all
  // the same, so a refused document still yields a non-null configuration.
  if (!sc::FieldTraits<KXConfig>::load(j, *cfg, ctx)) {
    ctx.Error("expects a JSON object; using the fresh configuration");
  }
  return cfg;
}

std::string KXConfig::deviceKey() const { return sc::Device::deviceUniqueIdentifier(); }

std::string KXConfig::GetAndroidId() const { return sc::Application::identifier(); }

KXConfig* KXConfig::Create() {
  KXConfig* cfg = sc::Resources::Load<KXConfig>("KXConfigData");
  if (!cfg) LogWarning(" the asset KXConfigData is missing");
  return cfg;
}

namespace {
// The configuration asset is a JSON file read by its own loader.
[[maybe_unused]] const bool kLoaderRegistered = [] {
  // Runs as the initialiser of a constant that nothing reads: the lambda is called at once for its
  // side effect, and Create relies on the registration it makes.
  sc::Resources::RegisterLoader(std::type_index(typeid(KXConfig)), {".json"},
                                [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<sc::Object> {
                                  std::ifstream in(file, std::ios::binary);
                                  // Exceptions are on and comments in the file are allowed.
                                  // Malformed text, or the empty input of a file that failed to
                                  // open, throws here and never reaches FromJson.
                                  sc::Json j = sc::Json::parse(in, nullptr, true, true);
                                  return KXConfig::FromJson(j, file.string());
                                });
  return true;
}();
}  // namespace

}  // namespace Oxvale::Brisklib
