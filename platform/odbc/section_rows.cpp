/*
 * Writes a list of section, key and value rows into a table by handing a batch writer two
 * set-based statements, one for the keys already there and one for those missing.
 */
#include "platform/odbc/section_rows.h"

#include "platform/odbc/batch_writer.h"

namespace tavelon::odbc {

void writeSectionRows(Connection& connection, const std::string& quotedTable,
                      const std::vector<SectionRow>& rows) {
    if (rows.empty())
        return;
    const std::string chunk = " FROM {rows} AS v(s, k, x) ";
    // Pairs a stored row with a given one in both statements. The values are compared by IS
    // DISTINCT FROM, under which a stored null differs from a given text.
    const std::string same = "t.\"Section\" = v.s AND t.\"Key\" = v.k";
    // A key whose value is already the one given is left alone: its row gets no new version.
    const BatchStatement update{"UPDATE " + quotedTable + " AS t SET \"Value\" = v.x" + chunk +
                                    "WHERE " + same + " AND t.\"Value\" IS DISTINCT FROM v.x",
                                "", false};
    const BatchStatement insert{
        "INSERT INTO " + quotedTable + " (\"Section\", \"Key\", \"Value\") SELECT v.s, v.k, v.x" +
            chunk + "WHERE NOT EXISTS (SELECT 1 FROM " + quotedTable + " AS t WHERE " + same + ")",
        "", false};
    BatchWriter writer(connection, {"text", "text", "text"}, {update, insert}, BatchForm::SetBased);
    for (const SectionRow& row : rows)
        writer.add({Value(row.section), Value(row.key), Value(row.value)});
    writer.finish();
}

} // namespace tavelon::odbc
