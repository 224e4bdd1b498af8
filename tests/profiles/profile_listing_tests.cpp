// The profiles the user dialog lists, read from ProfileList as Windows keeps it: people's accounts only,
// no entry Windows set aside (.bak) or made temporary, a mandatory profile marked and its NTUSER.MAN the
// hive to mount, and a name that does not resolve in time shown as its SID and folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/profiles/user_profiles.h"
#include "school.h"

namespace regtweak::test {
namespace {

struct Listed {
    std::string sid;
    std::string text;      // ListText
    std::string hiveFile;  // below the scratch folder
    bool mandatory;

    bool operator==(const Listed&) const = default;
    bool operator<(const Listed& other) const { return sid < other.sid; }
};

void PrintTo(const Listed& l, std::ostream* os) {
    *os << l.sid << " | " << l.text << " | " << l.hiveFile << (l.mandatory ? " | mandatory" : "");
}

class ProfileListing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { planted_ = std::make_unique<PlantedProfiles>(SchoolProfiles()); }
    static void TearDownTestSuite() {
        EXPECT_EQ(planted_->Restore(), "") << "ProfileList is not as it was";
        planted_.reset();
    }

    // The planted profiles among those listed, with the scratch folder cut to "<P>", in SID order; and
    // every listed SID, planted or not, must be a person's.
    static std::vector<Listed> PlantedListed(const std::vector<UserProfile>& profiles) {
        std::vector<Listed> found;
        const std::string folder = planted_->Folder();
        const auto cut = [&](std::string text) {
            for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
                text.replace(at, folder.size(), "<P>");
            return text;
        };
        for (const UserProfile& p : profiles) {
            EXPECT_TRUE(p.sid.starts_with("S-1-5-21-") || p.sid.starts_with("S-1-12-1-")) << p.sid;
            if (p.folder.starts_with(folder))
                found.push_back({p.sid, cut(p.ListText()), cut(p.hiveFile), p.mandatory});
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    static std::unique_ptr<PlantedProfiles> planted_;
};

std::unique_ptr<PlantedProfiles> ProfileListing::planted_;

TEST_F(ProfileListing, ListsPeoplesUsableProfilesWithTheirNames) {
    const std::vector<Listed> expected{
        {"S-1-12-1-1111111111-2222222222-3333333333-444444444", "AzureAD\\MariaIvanova",
         "<P>\\MariaIvanova\\NTUSER.DAT", false},
        {"S-1-5-21-2718281828-459045235-360287471-1001", "HOST\\pupil", "<P>\\Pupil\\NTUSER.DAT", false},
        {"S-1-5-21-2718281828-459045235-360287471-1002", "HOST\\kiosk (обязательный профиль)",
         "<P>\\Kiosk\\NTUSER.MAN", true},
        {"S-1-5-21-2718281828-459045235-360287471-1005",
         "S-1-5-21-2718281828-459045235-360287471-1005 (<P>\\Ушедший)", "<P>\\Ушедший\\NTUSER.DAT", false},
        // Windows loads NTUSER.MAN from a folder that holds both.
        {"S-1-5-21-2718281828-459045235-360287471-1006", "HOST\\both (обязательный профиль)",
         "<P>\\Both\\NTUSER.MAN", true},
        {"S-1-5-21-2718281828-459045235-360287471-1008", "HOST\\teacher", "<P>\\Teacher\\NTUSER.DAT", false},
        {"S-1-5-21-2718281828-459045235-360287471-1009", "HOST\\lena", "<P>\\Lena\\NTUSER.DAT", false},
        {"S-1-5-21-2718281828-459045235-360287471-1010", "HOST\\ivan", "<P>\\ivan\\NTUSER.DAT", false},
        {"S-1-5-21-3141592653-589793238-462643383-1105", "CORP\\ivan", "<P>\\ivan.CORP\\NTUSER.DAT", false},
    };
    const auto accounts = std::make_shared<FakeAccounts>(SchoolAccounts());
    EXPECT_EQ(PlantedListed(ListUserProfiles(accounts)), expected);
    // Once each, and only the listed ones: no system account, .bak or temporary entry is looked up.
    std::vector<std::string> asked;
    for (const auto& [sid, times] : accounts->SidLookUps()) {
        EXPECT_EQ(times, 1) << sid;
        if (sid.starts_with("S-1-5-21-2718281828-") || sid.starts_with("S-1-5-21-3141592653-") ||
            sid.starts_with("S-1-12-1-1111111111-"))
            asked.push_back(sid);
    }
    std::vector<std::string> listed;
    listed.reserve(expected.size());
    for (const Listed& l : expected) listed.push_back(l.sid);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, listed);
}

// None of the planted SIDs is an account this computer knows, under Wine or on Windows.
TEST_F(ProfileListing, WithTheSystemsLookUpUnknownSidsShowTheirFolders) {
    const std::vector<Listed> expected{
        {"S-1-12-1-1111111111-2222222222-3333333333-444444444",
         "S-1-12-1-1111111111-2222222222-3333333333-444444444 (<P>\\MariaIvanova)",
         "<P>\\MariaIvanova\\NTUSER.DAT", false},
        {"S-1-5-21-2718281828-459045235-360287471-1001",
         "S-1-5-21-2718281828-459045235-360287471-1001 (<P>\\Pupil)", "<P>\\Pupil\\NTUSER.DAT", false},
        {"S-1-5-21-2718281828-459045235-360287471-1002",
         "S-1-5-21-2718281828-459045235-360287471-1002 (<P>\\Kiosk) (обязательный профиль)",
         "<P>\\Kiosk\\NTUSER.MAN", true},
        {"S-1-5-21-2718281828-459045235-360287471-1005",
         "S-1-5-21-2718281828-459045235-360287471-1005 (<P>\\Ушедший)", "<P>\\Ушедший\\NTUSER.DAT", false},
        {"S-1-5-21-2718281828-459045235-360287471-1006",
         "S-1-5-21-2718281828-459045235-360287471-1006 (<P>\\Both) (обязательный профиль)",
         "<P>\\Both\\NTUSER.MAN", true},
        {"S-1-5-21-2718281828-459045235-360287471-1008",
         "S-1-5-21-2718281828-459045235-360287471-1008 (<P>\\Teacher)", "<P>\\Teacher\\NTUSER.DAT", false},
        {"S-1-5-21-2718281828-459045235-360287471-1009",
         "S-1-5-21-2718281828-459045235-360287471-1009 (<P>\\Lena\\)", "<P>\\Lena\\NTUSER.DAT", false},
        {"S-1-5-21-2718281828-459045235-360287471-1010",
         "S-1-5-21-2718281828-459045235-360287471-1010 (<P>\\ivan)", "<P>\\ivan\\NTUSER.DAT", false},
        {"S-1-5-21-3141592653-589793238-462643383-1105",
         "S-1-5-21-3141592653-589793238-462643383-1105 (<P>\\ivan.CORP)", "<P>\\ivan.CORP\\NTUSER.DAT",
         false},
    };
    EXPECT_EQ(PlantedListed(ListUserProfiles()), expected);
}

// A look-up that waits on an unreachable domain: the listing goes on without it, and the answer that
// comes later reaches nothing the listing owned.
TEST_F(ProfileListing, ANameNotInWithinTheBoundIsShownAsTheSid) {
    auto accounts = std::make_shared<FakeAccounts>(SchoolAccounts());
    accounts->Hold(kPupil);
    const std::weak_ptr<FakeAccounts> watched = accounts;
    const std::vector<UserProfile> profiles = ListUserProfiles(accounts, kNameLookupBound);
    const auto text = [&](const std::string& sid) {
        const auto found = std::find_if(profiles.begin(), profiles.end(),
                                        [&](const UserProfile& p) { return p.sid == sid; });
        return found == profiles.end() ? std::string("(not listed)") : found->ListText();
    };
    EXPECT_EQ(text(kPupil),
              "S-1-5-21-2718281828-459045235-360287471-1001 (" + planted_->Folder() + "\\Pupil)");
    EXPECT_EQ(text(kHostIvan), "HOST\\ivan");
    EXPECT_EQ(text(kMaria), "AzureAD\\MariaIvanova");
    EXPECT_EQ(accounts->SidLookUps().at(kPupil), 1);

    accounts->Release();
    accounts.reset();
    // The held look-up's thread owns the fake until it has answered; it lets go once it is done.
    for (int i = 0; i < 3000 && !watched.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(watched.expired()) << "the late look-up never finished";
    EXPECT_EQ(text(kPupil),
              "S-1-5-21-2718281828-459045235-360287471-1001 (" + planted_->Folder() + "\\Pupil)");
}

}  // namespace
}  // namespace regtweak::test
