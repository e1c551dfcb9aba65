/*
 * Tests the script builder and its tables directly, with no window. The Choose functions first put
 * the type, hands and crafting choices into a Variables; GenerateScript then joins them with a
 * ScriptInputs, leaves the lines and the whole script in that Variables, and returns whether it
 * built and any message. The results are compared with golden scripts or with text written out in
 * the test. The Catalogue tests check the choices and the graphic table that the scripts draw on.
 */
#include <gtest/gtest.h>

#include "Catalogue.h"
#include "Golden.h"
#include "ScriptBuilder.h"
#include "TestPrinters.h"
#include "Variables.h"

using namespace tolvane;

namespace {

using golden::Banner;

// The inputs of a weapon as its boxes hold them, and its graphic.
ScriptInputs Inputs(const QList<golden::Field>& fields, const QString& graphic) {
    // Looks up one box in the list, so each required input below is tied to the box it comes from.
    const auto value = [&fields](const char* box) { return golden::ValueOf(fields, box); };
    ScriptInputs in;
    in.definitionName = value("txtItemdef");
    in.weaponName = value("txtName");
    in.color = value("txtColor");
    in.damageMin = value("txtDammin");
    in.damageMax = value("txtDammax");
    in.requiredStrength = value("txtStrength");
    in.weight = value("txtWeight");
    in.hitPoints = value("txtHP");
    // The crafting inputs are found by a walk over the list, so a list without one of these boxes
    // leaves that input at its default.
    for (const golden::Field& field : fields) {
        if (field.box == "txtResource1") {
            in.resourceAmount = field.value;
        } else if (field.box == "txtResource2") {
            in.resourceDefinitionName = field.value;
        } else if (field.box == "txtBS") {
            in.blacksmithing = field.value;
        }
    }
    // The index in the golden list serves as the table row, which GraphicLookup backs by comparing
    // the two lists. A name not found gives -1, which counts as no graphic.
    in.graphicRow = int(golden::Graphics.indexOf(graphic));
    return in;
}

// A complete set of valid inputs; tests change just the fields they are about.
ScriptInputs MossSword() {
    return Inputs(golden::MossSwordFields, QStringLiteral("Longsword"));
}

TEST(GoldenScript, NonCraftingLayout) {
    Variables vars;
    ChooseWeaponClass(vars, WeaponClassChoice::Sword);
    ChooseHands(vars, HandsChoice::One);
    ChooseCrafting(vars, CraftingChoice::No);

    const GenerateResult result = GenerateScript(vars, MossSword());

    ASSERT_TRUE(result.built());
    // A message can also come with a script that was built, so built() alone would not show that
    // there was no warning.
    EXPECT_FALSE(result.message.has_value());
    EXPECT_EQ(vars.strOutput, golden::MossSword);
}

TEST(GoldenScript, CraftingLayoutWithStaff) {
    Variables vars;
    ChooseWeaponClass(vars, WeaponClassChoice::Staff);
    ChooseHands(vars, HandsChoice::Two);
    ChooseCrafting(vars, CraftingChoice::Yes);
    const ScriptInputs in = Inputs(golden::GnarledStaffFields, QStringLiteral("Gnarled Staff"));

    ASSERT_TRUE(GenerateScript(vars, in).built());
    EXPECT_EQ(vars.strOutput, golden::GnarledStaff);
}

// Blank optional inputs and one-space required inputs go into the script as typed.
TEST(GoldenScript, EmptyCraftingInputsAndSpaces) {
    Variables vars;
    ChooseWeaponClass(vars, WeaponClassChoice::Axe);
    ChooseHands(vars, HandsChoice::Two);
    ChooseCrafting(vars, CraftingChoice::Yes);
    // The colour and the three crafting inputs are left at their defaults, which shows that they
    // may be blank even with crafting on.
    ScriptInputs in;
    // One space is not blank: it is not trimmed, so it passes the check for required boxes.
    in.definitionName = QStringLiteral(" ");
    in.weaponName = QStringLiteral(" ");
    in.damageMin = QStringLiteral(" ");
    in.damageMax = QStringLiteral(" ");
    in.requiredStrength = QStringLiteral(" ");
    in.weight = QStringLiteral(" ");
    in.hitPoints = QStringLiteral(" ");
    in.graphicRow = 18;

    ASSERT_TRUE(GenerateScript(vars, in).built());
    // Fixed separators stay even when the inputs are empty. "Resources= " is the space between
    // amount and name, both blank, and "[Itemdef  ]" has one fixed space and one typed.
    EXPECT_EQ(vars.strOutput,
              Banner + QStringLiteral("[Itemdef  ]\r\n"
                                      "ID=0f4b\r\n"
                                      "Name= \r\n"
                                      "Resources= \r\n"
                                      "Skillmake=Blacksmithing \r\n"
                                      "Type=t_weapon_sword\r\n"
                                      "Dam= , \r\n"
                                      "Skill=Swordsmanship\r\n"
                                      "Twohands=Y\r\n"
                                      "Weight= \r\n"
                                      "Reqstr= \r\n"
                                      "\r\n"
                                      "Category=TolvaneGen\r\n"
                                      "Subsection=Weapons\r\n"
                                      "Description= \r\n"
                                      "\r\n"
                                      "ON=@Create\r\n"
                                      "Hitpoints= \r\n"
                                      "Color=\r\n"
                                      "\r\n"
                                      "ON=@Click\r\n"
                                      "SRC.MESSAGE You see a faded inscription.\r\n"
                                      "SRC.MESSAGE It reads 'Made By TolvaneScriptGen'\r\n"
                                      "\r\n"
                                      "[EOF]"));
}

// Only the two definition names are lower-cased, with full Unicode case mapping.
TEST(GoldenScript, LowerCasesOnlyTheDefinitionNames) {
    Variables vars;
    ChooseWeaponClass(vars, WeaponClassChoice::Mace);
    ChooseHands(vars, HandsChoice::One);
    ChooseCrafting(vars, CraftingChoice::Yes);
    ScriptInputs in = MossSword();
    // Capitals beyond ASCII, which a conversion limited to A-Z would leave as they are.
    in.definitionName = QStringLiteral("I_ÉPÉE_ΩMEGA");
    in.weaponName = QStringLiteral("ÉPÉE Moss");
    // The amounts are given as capital letters, though a user would type numbers, so that
    // lower-casing the wrong field would show.
    in.resourceAmount = QStringLiteral("A");
    in.resourceDefinitionName = QStringLiteral("I_INGOT_ÅR");
    in.blacksmithing = QStringLiteral("B");

    ASSERT_TRUE(GenerateScript(vars, in).built());
    EXPECT_EQ(vars.strItemdef, QStringLiteral("[Itemdef i_épée_ωmega]"));
    EXPECT_EQ(vars.strName, QStringLiteral("Name=ÉPÉE Moss"));
    EXPECT_EQ(vars.strDescription, QStringLiteral("Description=ÉPÉE Moss"));
    // Both halves of the rule in one line: the amount "A" stays a capital while the name after it
    // is lowered.
    EXPECT_EQ(vars.strResources, QStringLiteral("Resources=A i_ingot_år"));
    EXPECT_EQ(vars.strSkillmake, QStringLiteral("Skillmake=Blacksmithing B"));
    EXPECT_EQ(vars.strType, QStringLiteral("Type=t_weapon_mace_sharp"));
    EXPECT_EQ(vars.strSkill, QStringLiteral("Skill=Mace Fighting"));
}

// 'A' and 'Z' are the ends of the ASCII capitals; '@' and '[' stand just outside them and are
// not letters.
TEST(GoldenScript, LowerCasesBothEndsOfTheAsciiCapitals) {
    Variables vars;
    ChooseWeaponClass(vars, WeaponClassChoice::Sword);
    ChooseHands(vars, HandsChoice::Two);
    ChooseCrafting(vars, CraftingChoice::Yes);
    ScriptInputs in = MossSword();
    // '@' comes just before 'A' in ASCII and '[' just after 'Z'. A range one too wide, adding 32,
    // would turn them into '`' and '{'.
    in.definitionName = QStringLiteral("I_AZURE_Z@[A]");
    in.weaponName = QStringLiteral("Azure Zweihander");
    in.resourceAmount = QStringLiteral("8");
    in.resourceDefinitionName = QStringLiteral("@[ZINC_BAR_A]");
    in.blacksmithing = QStringLiteral("Z");

    ASSERT_TRUE(GenerateScript(vars, in).built());
    // The whole script is compared, so a capital lowered elsewhere also fails: the name stays
    // "Azure Zweihander" and the blacksmithing amount stays "Z".
    EXPECT_EQ(vars.strOutput,
              Banner + QStringLiteral("[Itemdef i_azure_z@[a]]\r\n"
                                      "ID=0f61\r\n"
                                      "Name=Azure Zweihander\r\n"
                                      "Resources=8 @[zinc_bar_a]\r\n"
                                      "Skillmake=Blacksmithing Z\r\n"
                                      "Type=t_weapon_sword\r\n"
                                      "Dam=5,10\r\n"
                                      "Skill=Swordsmanship\r\n"
                                      "Twohands=Y\r\n"
                                      "Weight=6\r\n"
                                      "Reqstr=40\r\n"
                                      "\r\n"
                                      "Category=TolvaneGen\r\n"
                                      "Subsection=Weapons\r\n"
                                      "Description=Azure Zweihander\r\n"
                                      "\r\n"
                                      "ON=@Create\r\n"
                                      "Hitpoints=120\r\n"
                                      "Color=025\r\n"
                                      "\r\n"
                                      "ON=@Click\r\n"
                                      "SRC.MESSAGE You see a faded inscription.\r\n"
                                      "SRC.MESSAGE It reads 'Made By TolvaneScriptGen'\r\n"
                                      "\r\n"
                                      "[EOF]"));
}

// With no graphic the ID line is the last one found this run, or empty on the first build.
TEST(GoldenScript, MissingGraphicWarnsAndCarriesTheIdOver) {
    const Message warning{QStringLiteral("You did not select a graphic! The script will not work "
                                         "properly!"),
                          QStringLiteral("Error with Input!"), MessageIcon::Information,
                          MessageButtons::Ok};
    // One Variables serves all the builds below, because strID is what carries the ID from one to
    // the next.
    Variables vars;
    ChooseWeaponClass(vars, WeaponClassChoice::Bow);
    ChooseHands(vars, HandsChoice::Two);
    ChooseCrafting(vars, CraftingChoice::No);
    ScriptInputs in = MossSword();

    in.graphicRow = 10; // "-----Bow-----"
    GenerateResult result = GenerateScript(vars, in);
    ASSERT_TRUE(result.built());
    EXPECT_EQ(result.message, warning);
    // No ID has been found yet, so its line is empty but still there, as a blank line between the
    // Itemdef and Name lines.
    EXPECT_TRUE(vars.strOutput.startsWith(Banner + QStringLiteral("[Itemdef i_new_sword]\r\n"
                                                                  "\r\n"
                                                                  "Name=Moss Sword\r\n")));

    // A row with an ID sets strID and clears the warning, which gives the later builds something
    // to carry over.
    in.graphicRow = 7; // Maul
    result = GenerateScript(vars, in);
    EXPECT_FALSE(result.message.has_value());
    EXPECT_EQ(vars.strID, QStringLiteral("ID=0143b"));

    // -1 is no selection, 19 a row in the table without an ID, and 24 one past the last of the 24
    // rows. The three must behave alike and keep Maul's ID.
    for (int row : {-1, 19, 24}) {
        in.graphicRow = row;
        result = GenerateScript(vars, in);
        ASSERT_TRUE(result.built());
        EXPECT_EQ(result.message, warning) << row;
        EXPECT_TRUE(vars.strOutput.contains(QStringLiteral("]\r\nID=0143b\r\nName=Moss Sword\r\n")))
            << row;
    }
}

TEST(Catalogue, WeaponClassAndHandsChoices) {
    Variables vars;
    // Two fresh objects compare equal, so a new Variables holds no leftover or unset values.
    EXPECT_EQ(vars, Variables{});
    EXPECT_EQ(vars.WeaponClass, WeaponClassChoice::None);
    EXPECT_EQ(vars.Hands, HandsChoice::None);
    EXPECT_EQ(vars.Crafting, CraftingChoice::None);
    EXPECT_TRUE(vars.strOutput.isEmpty() && vars.strID.isEmpty() && vars.strType.isEmpty());

    ChooseWeaponClass(vars, WeaponClassChoice::Sword);
    ChooseWeaponClass(vars, WeaponClassChoice::Axe);
    EXPECT_EQ(vars.WeaponClass, WeaponClassChoice::Axe);
    // The axe gives the same type and skill lines as the sword; just WeaponClass tells them apart.
    EXPECT_EQ(vars.strType, QStringLiteral("Type=t_weapon_sword"));
    EXPECT_EQ(vars.strSkill, QStringLiteral("Skill=Swordsmanship"));
    ChooseWeaponClass(vars, WeaponClassChoice::Bow);
    EXPECT_EQ(vars.strType, QStringLiteral("Type=t_weapon_bow"));
    EXPECT_EQ(vars.strSkill, QStringLiteral("Skill=Archery"));
    ChooseWeaponClass(vars, WeaponClassChoice::Staff);
    EXPECT_EQ(vars.strType, QStringLiteral("Type=t_weapon_fence"));
    EXPECT_EQ(vars.strSkill, QStringLiteral("Skill=Fencing"));

    ChooseHands(vars, HandsChoice::One);
    EXPECT_EQ(vars.strTwohands, QStringLiteral("Twohands=N"));
    ChooseHands(vars, HandsChoice::Two);
    EXPECT_EQ(vars.Hands, HandsChoice::Two);
    EXPECT_EQ(vars.strTwohands, QStringLiteral("Twohands=Y"));

    // A later choice replaces the earlier one and does not add to it.
    ChooseCrafting(vars, CraftingChoice::Yes);
    ChooseCrafting(vars, CraftingChoice::No);
    EXPECT_EQ(vars.Crafting, CraftingChoice::No);
}

TEST(Catalogue, GraphicLookup) {
    // Stops the test if the size is wrong, since the rows below are chosen for a table of 24.
    ASSERT_EQ(GraphicTable.size(), 24u);
    // The first five rows are inside the table but have no ID. The rest are outside it, at both
    // edges and at the ends of int, where a range check that wraps round would let them in.
    for (int row : {0, 5, 10, 14, 19, -1, 24, 1000, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(LookupGraphicId(row).has_value()) << row;
    }
    // The IDs differ in length, as 0f61 and 0143b do, so they are compared as text and not as
    // numbers.
    const std::pair<int, const char16_t*> rows[] = {
        {1, u"ID=013b9"}, {2, u"ID=0f61"}, {7, u"ID=0143b"}, {17, u"ID=0f45"}, {23, u"ID=0e89"}};
    for (const auto& [row, id] : rows) {
        // An empty optional is unequal to any value, so a row without an ID fails here and nothing
        // is dereferenced.
        EXPECT_EQ(LookupGraphicId(row), QStringView(id)) << row;
    }
    QStringList texts;
    for (const auto& graphic : GraphicTable) {
        texts << graphic.text.toString();
    }
    // Ties table rows to the golden list in text and order, headings included, so an index found
    // in one can be used in the other.
    EXPECT_EQ(texts, golden::Graphics);
}

} // namespace
