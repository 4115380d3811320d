#include "ph/PainelCamara.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace {

TItemPainel I(std::optional<double> ph, bool pesado = false, const char *status = "", std::int64_t destino = 0)
{
    return {ph, pesado, QString::fromLatin1(status), destino};
}

// The class of a pH: the ends of the range, the dark-cutting edge, values a binary double does not
// hold exactly, and values out of range.
TEST(PainelCamara, ClasseDoPH)
{
    const struct
    {
        double ph;
        int classe;
    } casos[] = {
        {5.19, TPainelCamara::kAbaixo},
        {0.00, TPainelCamara::kAbaixo},
        {5.20, 0},
        {5.24, 0},
        {5.25, 1},
        {5.40, 4},
        {5.99, 15},
        {6.00, 16},  // (6.00 - 5.20) / 0.05 is 15.999... in binary
        {6.05, 17},
        {6.95, 35},
        {6.99, 35},
        {7.00, 35},  // the last class holds its upper end
        {7.01, TPainelCamara::kAcima},
        {14.0, TPainelCamara::kAcima},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.ph);
        EXPECT_EQ(TPainelCamara::Classe(c.ph), c.classe);
    }
    EXPECT_EQ(TPainelCamara::kClasses, 36);
    EXPECT_DOUBLE_EQ(TPainelCamara::InicioClasse(16), 6.00);
}

// The figures of a set of rows, loaded at once and reached by changing rows one by one from an empty
// opening of the same size: both ways give the same figures.
TEST(PainelCamara, ContagensPorCarregamentoEPorLinha)
{
    const struct
    {
        const char *nome;
        std::vector<TItemPainel> itens;
        int comPH, pesadas, abaixo, acima, risco;
        std::map<int, int> classes;  // classes not listed are 0
        std::map<QString, int> status;
        std::int64_t destino;
    } casos[] = {
        {"vazia", {}, 0, 0, 0, 0, 0, {}, {}, 0},
        {"sem leituras", {I({}, false, "", 2), I({}, false, "", 2)}, 0, 0, 0, 0, 0, {}, {{"", 2}}, 2},
        {"limites e risco",
         {I(5.20, true, "EX", 2), I(5.99, true, "EX", 2), I(6.00, false, "NE", 1), I(7.00, false, "NE", 1),
          I(7.20, true, "NE", 1), I(4.80, false, "NR", 2), I({}, false, "", 2)},
         6, 3, 1, 1, 3, {{0, 1}, {15, 1}, {16, 1}, {35, 1}}, {{"", 1}, {"EX", 2}, {"NE", 3}, {"NR", 1}}, 2},
        {"o mesmo pH numa classe", {I(5.55, false, "EX"), I(5.55, false, "EX"), I(5.57, false, "EX")}, 3, 0, 0, 0, 0,
         {{7, 3}}, {{"EX", 3}}, 0},
        {"destinos empatados: o menor", {I(5.5, false, "EX", 3), I(5.5, false, "EX", 2)}, 2, 0, 0, 0, 0, {{6, 2}},
         {{"EX", 2}}, 2},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TPainelCamara carregado([] { return std::int64_t(0); });
        carregado.Carregar(c.itens);
        TPainelCamara porLinha([] { return std::int64_t(0); });
        porLinha.Carregar(std::vector<TItemPainel>(c.itens.size()));
        for (size_t i = 0; i < c.itens.size(); ++i)
            porLinha.AtualizarItem(int(i), c.itens[i]);
        for (const TPainelCamara *p : {&carregado, &porLinha}) {
            EXPECT_EQ(p->Metades(), int(c.itens.size()));
            EXPECT_EQ(p->ComPH(), c.comPH);
            EXPECT_EQ(p->SemPH(), int(c.itens.size()) - c.comPH);
            EXPECT_EQ(p->Pesadas(), c.pesadas);
            EXPECT_EQ(p->NaoPesadas(), int(c.itens.size()) - c.pesadas);
            EXPECT_EQ(p->AbaixoDaFaixa(), c.abaixo);
            EXPECT_EQ(p->AcimaDaFaixa(), c.acima);
            EXPECT_EQ(p->EmRisco(), c.risco);
            for (int k = 0; k < TPainelCamara::kClasses; ++k) {
                const auto esperado = c.classes.find(k);
                EXPECT_EQ(p->Classes()[size_t(k)], esperado == c.classes.end() ? 0 : esperado->second) << "classe " << k;
            }
            EXPECT_EQ(p->DestinoPredominante(), c.destino);
        }
        EXPECT_EQ(carregado.PorStatus(), c.status);
    }
}

// A row that changes takes its old figures with it: a pH moved to another class, a weighing reversed,
// a half classified again, a pH cleared; the statuses no half holds any more are gone.
TEST(PainelCamara, LinhaAlteradaTiraOQueContavaAntes)
{
    TPainelCamara p([] { return std::int64_t(0); });
    p.Carregar({I(5.50, true, "EX", 2), I(6.20, false, "NE", 1)});
    p.AtualizarItem(0, I(6.10, false, "NE", 1));
    EXPECT_EQ(p.Classes()[6], 0);
    EXPECT_EQ(p.Classes()[18], 1);
    EXPECT_EQ(p.Pesadas(), 0);
    EXPECT_EQ(p.EmRisco(), 2);
    EXPECT_EQ(p.PorStatus(), (std::map<QString, int>{{"NE", 2}}));
    EXPECT_EQ(p.DestinoPredominante(), 1);
    p.AtualizarItem(1, I({}, false, ""));
    EXPECT_EQ(p.ComPH(), 1);
    EXPECT_EQ(p.EmRisco(), 1);
    EXPECT_EQ(p.Classes()[20], 0);
    EXPECT_EQ(p.PorStatus(), (std::map<QString, int>{{"", 1}, {"NE", 1}}));
    // Rows outside the opening change nothing.
    p.AtualizarItem(2, I(5.5));
    p.AtualizarItem(-1, I(5.5));
    EXPECT_EQ(p.Metades(), 2);
    EXPECT_EQ(p.ComPH(), 1);
}

// Readings per minute over the last ten minutes, on an injected clock: a reading is a row whose pH
// becomes a recorded, different value; a reload, a weighing or a status alone is none; readings leave
// the window exactly ten minutes after they were seen.
TEST(PainelCamara, LeiturasPorMinutoNaJanelaDeDezMinutos)
{
    std::int64_t agora = 1'000'000;
    TPainelCamara p([&agora] { return agora; });
    p.Carregar({I({}), I({}), I(5.60)});
    EXPECT_DOUBLE_EQ(p.LeiturasPorMinuto(), 0.0);

    const struct
    {
        const char *passo;
        std::int64_t avancoMs;
        int linha;  // -1: the rows reloaded with pH on the first two
        TItemPainel item;
        double porMinuto;
    } passos[] = {
        {"primeiro pH", 0, 0, I(5.80), 0.1},
        {"o mesmo pH de novo", 1000, 0, I(5.80, false, "EX"), 0.1},
        {"pesada, sem leitura", 1000, 0, I(5.80, true, "EX"), 0.1},
        {"pH trocado", 60'000, 2, I(5.70), 0.2},
        {"pH apagado", 1000, 2, I({}), 0.2},
        {"recarga", 1000, -1, {}, 0.2},
        {"outra leitura", 60'000, 1, I(6.40), 0.3},
        // The first reading was at 1,000,000: at +10 min it leaves the window.
        {"dez minutos depois da primeira", 600'000 - 124'000, 1, I(6.40, true, "NE"), 0.2},
        {"tudo fora da janela", 600'000, 1, I(6.40, true, "NE"), 0.0},
    };
    for (const auto &s : passos) {
        SCOPED_TRACE(s.passo);
        agora += s.avancoMs;
        if (s.linha < 0)
            p.Carregar({I(5.10), I(5.20), I({})});
        else
            p.AtualizarItem(s.linha, s.item);
        EXPECT_NEAR(p.LeiturasPorMinuto(), s.porMinuto, 1e-9);
    }
}

} // namespace
