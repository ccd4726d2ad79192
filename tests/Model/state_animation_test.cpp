/*
 * Loads a state animation config from text, applies it to models and checks the table that comes
 * out of it. Test files go into the fixture's data folder first, then the configs are loaded, then
 * the models, and a table of row numbers and state names ties the config's packs to rows. Applying
 * the config loads the named clips into the model, stamps the model with the config's id and fills
 * one shared table in the config. The configs live in a global manager, so the fixture clears it
 * on both sides of a test.
 */
#include "ModelTestFixture.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"

#include <type_traits>

namespace
{
// An entry and a pack own their names: a copy would free them a second time when the configs are cleared.
static_assert(!std::is_copy_constructible_v<PanimStateEntry> && !std::is_copy_assignable_v<PanimStateEntry>);
static_assert(!std::is_copy_constructible_v<PAnimStatePack> && !std::is_copy_assignable_v<PAnimStatePack>);

// The first pack covers a clip of the model itself, a clip from a file and a file that does not
// exist. The other three differ in the case of the state name or repeat it, which settles the
// matching and which duplicate wins.
const char* const kStateCfg = R"(BasicCfg
{
	m_folderPath "data/models/anims"
	statePacks
	{
		length 4
		PAnimStatePack
		{
			state "IDLE"
			animations
			{
				length 3
				PanimStateEntry
				{
					m_animation "glm"
					m_speed 2.5
				}
				PanimStateEntry
				{
					m_animation "extra.gla"
					m_feedback 0.75
				}
				PanimStateEntry
				{
					m_animation "missing.gla"
				}
			}
		}
		PAnimStatePack
		{
			state "swim"
			animations
			{
				length 1
				PanimStateEntry
				{
				}
			}
		}
		PAnimStatePack
		{
			state "SWIM"
			animations
			{
				length 1
				PanimStateEntry
				{
				}
			}
		}
		PAnimStatePack
		{
			state "SWIM"
			animations
			{
				length 1
				PanimStateEntry
				{
					m_animation "extra.gla"
				}
			}
		}
	}
}
)";
} // namespace

class StateAnimationTest : public ModelFixture
{
  protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        GetStateAnimationsMgr().Clear();
    }
    void TearDown() override
    {
        // The configs go before the base fixture is torn down, so that the next test starts
        // without them.
        GetStateAnimationsMgr().Clear();
        ModelFixture::TearDown();
    }
};

TEST_F(StateAnimationTest, ApplyBuildsTheTableOncePerModel)
{
    Model* built = CreateSkinnedColumnModel();
    const std::vector<uint8_t> image = ModelTestGlmBytes(*built);
    delete built;
    // Both files hold the same bytes, but under two paths they load as separate models, each with
    // its own clips.
    WriteBytes("data/models/anims/a.glm", image);
    WriteBytes("data/models/anims/b.glm", image);
    // extra.gla: one clip over limb 1.
    std::vector<uint8_t> gla;
    auto put = [&](const void* d, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(d);
        gla.insert(gla.end(), b, b + n);
    };
    const uint32_t head[2] = {GLM_MAGIC_V3, 1};
    const float se[2] = {0, 1};
    const uint32_t abn[3] = {0, 0, 1}, track[2] = {1, 2};
    AnimKey keys[2];
    keys[1].time = 1.0f;
    put(head, 8);
    put(se, 8);
    put(abn, 12);
    put(track, 8);
    put(keys, sizeof(keys));
    // Two bytes are written, the letter and its terminating zero. The clip is later found as
    // "extra.gla", after its config entry, not by this text.
    put("x", 2);
    WriteBytes("data/models/anims/extra.gla", gla);
    data.Write("data/configs/animations/animations.lst", "walker\n");
    data.Write("data/configs/animations/walker.cfg", kStateCfg);
    ASSERT_TRUE(LoadStateAnimationConfigs());
    StateAnimationCfg* cfg = FindStateAnimationConfig("walker"); // named after its list entry
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(GetDefaultStateAnimationConfig(), cfg);
    EXPECT_EQ(FindStateAnimationConfig(nullptr), nullptr);

    Model* a = LoadModel("data/models/anims/a.glm");
    Model* b = LoadModel("data/models/anims/b.glm");
    // The number of an entry is its row and the null name ends the table. The highest row here is
    // 4, so the table gets 4 + 1 = 5 rows, with rows 1 to 3 left empty.
    const StateNameEntry names[] = {{0, "IDLE"}, {4, "SWIM"}, {0, nullptr}};
    cfg->ApplyStateAnimations(a, names);
    ASSERT_EQ(cfg->rowCount, 5);
    ASSERT_EQ(cfg->GetEntryCount(0), 3);
    EXPECT_EQ(cfg->GetClipIndex(0, 0), 0);           // "glm": the model's own clip
    EXPECT_EQ(cfg->GetClipIndex(0, 1), 1);           // loaded from the file, named after the entry
    EXPECT_NE(a->FindClip("extra.gla"), nullptr);
    // An entry whose file is missing still counts as one of the three and falls back to clip 0.
    EXPECT_EQ(cfg->GetClipIndex(0, 2), 0);           // missing file
    EXPECT_FLOAT_EQ(cfg->GetSpeed(0, 0), 2.5f);
    EXPECT_FLOAT_EQ(cfg->GetFeedback(0, 1), 0.75f);
    // Row 2 is empty: the fallbacks.
    EXPECT_EQ(cfg->GetEntryCount(2), 0);
    EXPECT_EQ(cfg->GetClipIndex(2, 0), 0);
    EXPECT_FLOAT_EQ(cfg->GetSpeed(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(cfg->GetAnimationSpeedRate(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(cfg->GetFeedback(2, 0), 1.0f);
    EXPECT_FALSE(cfg->GetRepeatable(2, 0));
    // An empty row hands out the very entry of row 0, column 0, yet its speed is 1.0 and not the
    // 2.5 of that entry.
    EXPECT_EQ(cfg->GetEntry(2, 0), cfg->GetEntry(0, 0));
    // "swim" does not match; the later "SWIM" pack replaces the earlier one.
    ASSERT_EQ(cfg->GetEntryCount(4), 1);
    EXPECT_STREQ(cfg->GetEntry(4, 0)->m_animation, "extra.gla");
    // The clip loaded for row 0 is used again: the same name gives index 1 here too, not a second
    // copy.
    EXPECT_EQ(cfg->GetClipIndex(4, 0), 1);
    // The defaults of an entry without keys.
    PanimStateEntry* plain = cfg->GetPack(2)->GetEntry(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->m_animation, "moose_eat_cycle.gla");
    EXPECT_FLOAT_EQ(plain->m_feedback, 0.3f);
    EXPECT_TRUE(plain->m_repeatable);
    EXPECT_FLOAT_EQ(plain->m_intervalStart, -1.0f);
    EXPECT_EQ(a->stateAnimationId, cfg->id);
    // A limb holds its tracks by clip index, and applying the config links the new clip's track
    // into limb 1 at index 1.
    EXPECT_EQ(a->limbs[1]->tracks[1], a->clips[1]->tracks[0]);

    // Applying again to the same model changes nothing; a second model rebuilds the table.
    StateAnimRow* table = cfg->stateTable;
    cfg->ApplyStateAnimations(a, names);
    // The same pointer shows that the table was not built again.
    EXPECT_EQ(cfg->stateTable, table);
    const int clipsBefore = a->clips.Length();
    cfg->ApplyStateAnimations(b, names);
    EXPECT_EQ(b->stateAnimationId, cfg->id);
    EXPECT_NE(b->FindClip("extra.gla"), nullptr);
    EXPECT_EQ(a->clips.Length(), clipsBefore);
    // An empty name table changes nothing.
    const StateNameEntry none[] = {{0, nullptr}};
    Model* c = CreateSkinnedColumnModel();
    // The table opens with its terminator, so there is no row to build and the model keeps the id
    // -1 of one without a config.
    cfg->ApplyStateAnimations(c, none);
    EXPECT_EQ(c->stateAnimationId, -1);
    delete c;
}
