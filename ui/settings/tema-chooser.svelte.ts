// The story list of Ajustes: choosing a story, adding one from a file and
// removing an added one. Each result shows as the story message under the
// list; a failure there too, never in the screen's error line.

import { errorText } from '$base/invoke';
import { temaTextFmt } from '$story/texts';
import { importTemaPack, markTemaVisitado, removeTemaExterno, switchTema, temaState, type TemaCompilado } from '$story';

export class TemaChooser {
  message = $state('');
  failed = $state(false);
  // A choice, an addition or a removal at a time: each changes the active
  // story, and the list takes no other until it has finished.
  busy = $state(false);

  private show(text: string, failed = false): void {
    this.message = text;
    this.failed = failed;
  }

  private async run(work: () => Promise<void>): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    try {
      await work();
    } finally {
      this.busy = false;
    }
  }

  choose(id: string): Promise<void> {
    return this.run(async () => {
      const changed = id !== temaState.id;
      await switchTema(id);
      if (changed) await markTemaVisitado(id);
    });
  }

  add(file: Blob): Promise<void> {
    return this.run(async () => {
      try {
        const tema = await importTemaPack(await file.text());
        await switchTema(tema.id);
        await markTemaVisitado(tema.id);
        this.show(temaTextFmt('tema_instalado_fmt', { nombre: tema.nombre }));
      } catch (e) {
        this.show(errorText(e), true);
      }
    });
  }

  remove(tema: TemaCompilado): Promise<void> {
    return this.run(async () => {
      try {
        await removeTemaExterno(tema.id);
        this.show(temaTextFmt('tema_quitado_fmt', { nombre: tema.nombre }));
      } catch (e) {
        this.show(errorText(e), true);
      }
    });
  }
}
