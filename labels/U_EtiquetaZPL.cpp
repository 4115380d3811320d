/*
 * Fills printer templates with the rows of a layout's query and hands the resulting labels to a
 * sender. The caller collects named values in a TParametrosEtiquetaList; ComporEtiquetasZPL reads
 * the layout, picks the template for the printer's resolution, binds the query from that list and
 * fills one copy of the template for each row. Printing and preview share that path and differ
 * only in the callback: printing sends each label and records the layout's use, the preview keeps
 * the first label and stops. Problems with the layout or its parameters are raised as exceptions
 * whose text is meant for the operator.
 */
#include "U_EtiquetaZPL.h"

#include "labels/EnvioImpressora.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "session/U_NORVA.h"

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

// Never returns, and is declared so; the code after a failed check can rely on the check having
// passed.
[[noreturn]] void Falha(const QString &mensagem)
{
    throw core::Exception(mensagem);
}

// The value as the parameter's type holds it, so that a value the type cannot take fails here, where
// the operator is told which parameter it is.
core::Variant ValorDoTipo(const core::Variant &valor, db::FieldType tipo)
{
    // An empty value has nothing to convert and is handed on as it is, so it does not turn into 0,
    // false or an empty text.
    if (valor.isNullOrEmpty())
        return valor;
    switch (tipo) {
    case db::FieldType::String:
        return core::Variant(valor.toString());
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
        return core::Variant(valor.toInt());
    case db::FieldType::LargeInt:
        return core::Variant(valor.toInt64());
    case db::FieldType::Float:
        return core::Variant(valor.toDouble());
    case db::FieldType::DateTime:
        return core::Variant(valor.toDateTime());
    case db::FieldType::Boolean:
        return core::Variant(valor.toBool());
    default:
        return valor;
    }
}

} // namespace

// Gives the resolution code registered for this station in the current company. A station without
// a record gets "1", the code of the 203 dpi template.
QString ResolucaoEstacao()
{
    db::Query q(kDataBase);
    q.setSql(QStringList{QStringLiteral(" select B.RESOLUCAO_IMPRESSORA_ZEBRA "),
                         QStringLiteral("   from norva_pcp.parametro_balanca b "),
                         QStringLiteral("  where b.codigo_empresa = :codigo_empresa "),
                         QStringLiteral("    and b.estacao = :estacao ")});
    q.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(EmpresaAtual().toInt());
    q.paramByName(QStringLiteral("estacao")).setAsString(NomeEstacao());
    q.open();
    if (q.isEmpty())
        return QStringLiteral("1");
    return q.fieldByName(QStringLiteral("RESOLUCAO_IMPRESSORA_ZEBRA")).asString();
}

// Takes ownership of the entry and returns its position, counted from 0.
int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> valor)
{
    m_itens.push_back(std::move(valor));
    return int(m_itens.size()) - 1;
}

int TParametrosEtiquetaList::Add(const QString &nome, db::FieldType tipoDados, const core::Variant &valor)
{
    return Add(std::make_unique<TParametrosEtiqueta>(TParametrosEtiqueta{nome, valor, tipoDados}));
}

// The search ignores case and returns the first match, so with a repeated name the earliest entry
// wins. The pointer belongs to the list and must not outlive it; null means the name is not there.
PParametrosEtiqueta TParametrosEtiquetaList::Params(const QString &nome) const
{
    const QString procurado = nome.toUpper();
    for (const auto &item : m_itens)
        if (item->nome.toUpper() == procurado)
            return item.get();
    return nullptr;
}

// Replaces the markers column by column: with column PESO holding "12,5", "<<PESO>>" becomes
// "12,5". Columns are handled in order on the same text, so a value that itself contains the
// marker of a later column is filled in too.
QString PreencheEtiquetaZPL(const QString &modelo, const std::vector<std::pair<QString, QString>> &colunas)
{
    QString texto = modelo;
    for (const auto &[nome, valor] : colunas) {
        const QString marca = QStringLiteral("<<") + nome + QStringLiteral(">>");
        // The marker must appear at least once in the column's exact case; then its other
        // spellings are replaced as well. A template with both "<<PESO>>" and "<<peso>>" has both
        // filled, one with only "<<peso>>" keeps it.
        if (texto.contains(marca, Qt::CaseSensitive))
            texto.replace(marca, valor, Qt::CaseInsensitive);
        const QString marcaUnicode = QStringLiteral("<<UNICODE ") + nome + QStringLiteral(">>");
        if (texto.contains(marcaUnicode, Qt::CaseSensitive))
            texto.replace(marcaUnicode, HexParaTexto(valor), Qt::CaseInsensitive);
    }
    return texto;
}

namespace {

// Each label of the layout, filled from its row, handed to `etiqueta` in the order of the rows, until
// it answers false.
void ComporEtiquetasZPL(const TParametrosEtiquetaList &lista, const QString &sqlFixa, const QString &resolucao,
                        double idLayout, const std::function<bool(const QString &texto)> &etiqueta)
{
    const QString id = core::FloatToStr(idLayout);
    // An empty resolution means the one of the station, which costs a query; a caller that already
    // knows the code can pass it.
    const QString codigoResolucao = resolucao.isEmpty() ? ResolucaoEstacao() : resolucao;

    db::Query layout(kDataBase);
    layout.setSql(QStringList{
        QStringLiteral("SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi "),
        QStringLiteral("  FROM NORVA_VEN.LAYOUT_EXP L "),
        QStringLiteral(" WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP "),
        QStringLiteral("   AND L.NOVO_LAYOUT = 1 ")});
    layout.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayout);
    layout.open();
    if (layout.isEmpty())
        Falha(QStringLiteral("Layout Etiqueta (") + id + QStringLiteral(") não localizado. Por favor verifique."));

    const QString sqlLayout = layout.fieldByName(QStringLiteral("SQL")).asString();
    // The layout must have SQL of its own even when a fixed SQL will run in its place.
    if (sqlLayout.trimmed().isEmpty())
        Falha(QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + id
              + QStringLiteral(") está vazio. Por favor verifique."));
    struct Resolucao
    {
        QString codigo, coluna, dpi;
    };
    const Resolucao resolucoes[] = {{QStringLiteral("1"), QStringLiteral("LAYOUT_ETIQUETA"), QStringLiteral("203")},
                                    {QStringLiteral("2"), QStringLiteral("LAYOUT_ETIQUETA_300dpi"), QStringLiteral("300")},
                                    {QStringLiteral("3"), QStringLiteral("LAYOUT_ETIQUETA_600dpi"), QStringLiteral("600")}};
    QString modelo;
    for (const Resolucao &r : resolucoes) {
        // Only the template of the chosen resolution has to be filled: with code "2" the 300 dpi
        // column must hold text, and a blank 203 dpi column is no error.
        if (codigoResolucao != r.codigo)
            continue;
        modelo = layout.fieldByName(r.coluna).asString();
        if (modelo.trimmed().isEmpty())
            Falha(QStringLiteral("O campo Código ZPL ") + r.dpi + QStringLiteral(" dpi do Layout Etiqueta (") + id
                  + QStringLiteral(") está vazio. Por favor verifique."));
    }

    db::Query dados(kDataBase);
    dados.setSql(sqlFixa.isEmpty() ? sqlLayout : sqlFixa);
    // This first pass checks that the list holds every parameter of the SQL before any value is
    // set. The reverse is not required: entries the SQL does not name are ignored.
    for (const db::Param &p : dados.params()) {
        const PParametrosEtiqueta entrada = lista.Params(p.name().toUpper());
        if (!entrada || entrada->nome.toUpper() != p.name().toUpper())
            Falha(QStringLiteral("Parâmetro (") + p.name() + QStringLiteral(") informado no SQL do Layout de Etiqueta (")
                  + id + QStringLiteral(") não previsto na Rotina de Impressão"));
    }
    for (db::Param &p : dados.params()) {
        const PParametrosEtiqueta entrada = lista.Params(p.name().toUpper());
        if (!entrada)
            Falha(QStringLiteral("O parâmetro [") + p.name()
                  + QStringLiteral("] não foi declarado na lista de parâmetros. Por favor verifique."));
        try {
            // The type is set before the value, so that an empty value has one too, and again
            // after it, so that the parameter ends with the type from the list whatever setting
            // the value does to it.
            p.setDataType(entrada->tipoDados);
            p.setValue(ValorDoTipo(entrada->valor, entrada->tipoDados));
            p.setDataType(entrada->tipoDados);
        } catch (const std::exception &) {
            Falha(QStringLiteral("Atenção Problemas no parâmetro ") + p.name() + QStringLiteral(" com valor ")
                  + core::VarToStr(entrada->valor) + QStringLiteral(" e tipo de dados ")
                  + QString::number(int(entrada->tipoDados)));
        }
    }

    dados.open();
    for (dados.first(); !dados.eof(); dados.next()) {
        std::vector<std::pair<QString, QString>> colunas;
        colunas.reserve(size_t(dados.fieldCount()));
        // A column's display label, when it has one, takes the place of the field name in the
        // markers.
        for (const db::Field *f : dados.fields())
            colunas.emplace_back(f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel, f->asString());
        if (!etiqueta(PreencheEtiquetaZPL(modelo, colunas)))
            return;
    }
}

} // namespace

bool ImprimeEtiquetaZPL(const TParametrosEtiquetaList &lista, const QString &porta, const QString &sqlFixa,
                        const QString &resolucao, double idLayout, const TEnvioImpressora &envia)
{
    // The use is recorded after each label sent, so three rows record it three times. If the
    // sender throws, that label is not recorded and the remaining rows are not composed.
    ComporEtiquetasZPL(lista, sqlFixa, resolucao, idLayout, [&](const QString &texto) {
        envia(texto, porta);
        RegistraUsoLayout(kDataBase, idLayout);
        return true;
    });
    // Failures leave as exceptions, so true means that the composition ran to its end, also when
    // the query returned no rows.
    return true;
}

// Nothing is sent and no use is recorded. Answering false stops the composition after the first
// row; without rows the result is an empty text.
QString PrimeiraEtiquetaZPL(const TParametrosEtiquetaList &lista, const QString &sqlFixa, const QString &resolucao,
                            double idLayout)
{
    QString primeira;
    ComporEtiquetasZPL(lista, sqlFixa, resolucao, idLayout, [&](const QString &texto) {
        primeira = texto;
        return false;
    });
    return primeira;
}

bool ImprimeEtiquetaZPL(const TParametrosEtiquetaList &lista, const QString &porta, const QString &sqlFixa,
                        const QString &resolucao, double idLayout)
{
    return ImprimeEtiquetaZPL(lista, porta, sqlFixa, resolucao, idLayout,
                              [](const QString &texto, const QString &p) { EnviaImpressora(texto, p); });
}
