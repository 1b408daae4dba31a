/*
 * Reads the enabled templates of a team from the "enabledSportModes" field of its entity document,
 * first without such a document and then with one valid and one incomplete entry.
 */
#include "domain/features/sessions/use_cases/get_entity_enabled_templates_use_case.h"

#include "domain/crdt/crdt_materializer.h"

#include "tests/domain/features/sessions/session_store_test_base.h"

using namespace zavro;
using zavro::test::runTask;

using GetEntityEnabledTemplatesTest = test::SessionStoreTest;

TEST_F(GetEntityEnabledTemplatesTest, TemplatesComeFromTheEntityDocumentOrAreEmpty)
{
    CrdtMaterializer materializer;
    GetEntityEnabledTemplatesUseCase templates{m_documents, materializer};
    // Nothing is stored for team-1 yet; the answer is an empty list, not an error.
    EXPECT_TRUE(runTask(templates.call("team-1")).empty());

    CrdtDocument entity("team-1", CrdtMeta{Hlc{1, 0, "n"}, Hlc{1, 0, "n"}, "team-1", "u", {}, {}},
                        "entity");
    // The second entry has a slug but no id, so it is dropped and one option remains out of two.
    entity.fields.set("enabledSportModes", LwwRegister{JsonValue(nlohmann::ordered_json::parse(R"([
                          {"id": "m1", "slug": "soccer_cup", "name": {"de": "Pokal"},
                           "isDefault": true},
                          {"slug": "no id"}
                      ])")),
                                                       Hlc{2, 0, "n"}});
    put(entity);
    const auto options = runTask(templates.call("team-1"));
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].id, "m1");
    EXPECT_EQ(options[0].slug, "soccer_cup");
    EXPECT_TRUE(options[0].isDefault);
}
