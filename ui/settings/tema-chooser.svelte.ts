// The story list of Ajustes: choosing a story, adding one from a file and
// removing an added one. Each result shows as the story message under the
// list; a failure there too, never in the screen's error line.

import { errorText } from '$base/invoke';
import { temaTextFmt } from '$story/texts';
import { importTemaPack, markTemaVisitado, removeTemaExterno, switchTema, temaState, type TemaCompilado } from '$story';

export class TemaChooser {
  message = $state('');
  failed = $state(false);

  private show(text: string, failed = false): void {
    this.message = text;
    this.failed = failed;
  }

  async choose(id: string): Promise<void> {
    const changed = id !== temaState.id;
    await switchTema(id);
    if (changed) await markTemaVisitado(id);
  }

  async add(file: File): Promise<void> {
    try {
      const tema = await importTemaPack(await file.text());
      await switchTema(tema.id);
      await markTemaVisitado(tema.id);
      this.show(temaTextFmt('tema_instalado_fmt', { nombre: tema.nombre }));
    } catch (e) {
      this.show(errorText(e), true);
    }
  }

  async remove(tema: TemaCompilado): Promise<void> {
    try {
      await removeTemaExterno(tema.id);
      this.show(temaTextFmt('tema_quitado_fmt', { nombre: tema.nombre }));
    } catch (e) {
      this.show(errorText(e), true);
    }
  }
}
